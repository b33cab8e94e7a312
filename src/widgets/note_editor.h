#pragma once

#include <QTextEdit>

class NoteDocument;

// A note's text editor: its document is a NoteDocument, and what is pasted or dropped into it
// follows the same rules as a stored note: markup past a limit arrives as its text, and an image
// that is not embedded in the pasted markup shows as a missing one.
class NoteEditor : public QTextEdit {
public:
    explicit NoteEditor(QWidget* parent = nullptr);

    NoteDocument* note_document() const { return _document; }

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    NoteDocument* _document;
};
