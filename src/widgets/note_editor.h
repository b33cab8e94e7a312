#pragma once

#include <QTextEdit>
#include <optional>

#include "common/markup_scan.h"

class NoteDocument;

// A note's text editor: its document is a NoteDocument, and what is pasted or dropped into it
// follows the same rules as a stored note: markup past a limit arrives as its text, and an image
// that is not embedded in the pasted markup shows as a missing one.
class NoteEditor : public QTextEdit {
public:
    explicit NoteEditor(QWidget* parent = nullptr);

    // Shows a note's HTML. It is read into a document of its own, which the editor takes only
    // once it is read: a document that an editor shows lays out while it reads, and the engine
    // would load the images it lays out before the document could refuse them.
    std::optional<markup::Excess> show_note_html(const QString& html);
    NoteDocument* note_document() const { return _document; }

protected:
    // Tab types a tab character, as in every editor; Ctrl+Tab and Ctrl+Shift+Tab move the
    // keyboard on to the note's buttons.
    bool event(QEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    NoteDocument* _document;
};
