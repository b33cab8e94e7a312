#pragma once

#include <QImage>
#include <QStringList>
#include <QTextDocument>
#include <optional>

#include "common/markup_scan.h"

class QTextDocumentFragment;

// Whether notes are read with their formatting at all. A start that follows one that crashed
// while opening the notes reads every note as plain text: a fault of the rich-text engine that
// nobody foresaw then costs one failed start, not the notes. One setting for the whole process.
void set_rich_text_allowed(bool allowed);
bool rich_text_allowed();

// The one way a note's HTML reaches a rich-text document. Markup past a limit never reaches
// the engine (its text without markup stands in), and the document's resources are its own:
// images embedded in the note (data: addresses, in the usual picture formats, within a size
// limit) show; nothing else is ever opened, neither a file nor a device, a pipe or a network
// address, and such an image shows as a missing one.
class NoteDocument : public QTextDocument {
public:
    // One embedded image, as written in the note.
    static constexpr qsizetype MAX_IMAGE_BYTES = 16 * 1024 * 1024;
    // All embedded images of one note together, decoded: a full-screen screenshot.
    static constexpr qint64 MAX_IMAGE_PIXELS = 3840 * 2160;

    explicit NoteDocument(QObject* parent = nullptr);

    // The note's HTML with its formatting when the markup stays within the limits and rich
    // text is allowed, else its text without markup. Returns the limit the markup went past.
    std::optional<markup::Excess> set_note_html(const QString& html);
    // `html` as a piece to insert into this document, or nothing when its markup goes past a
    // limit (or rich text is not allowed).
    std::optional<QTextDocumentFragment> fragment_from_html(const QString& html);
    // The limit the content's markup went past, so that it shows as text without markup.
    const std::optional<markup::Excess>& excess() const { return _excess; }
    // What the content refers to outside itself (files, not embedded images or web addresses),
    // as written, in order of appearance.
    QStringList outside_references() const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QVariant _embedded_image(const QUrl& name);
    void _read_markup(const QString& html);
    // The first limit of the layout that `html` read goes past, measured in a document of its
    // own, which is never laid out.
    static std::optional<markup::Excess> _layout_excess(const QString& html);

    // While the markup is read, a refused image is left out (a background); when the text is
    // laid out it must be an image, or the engine opens the file itself.
    bool _reading_markup = false;
    std::optional<markup::Excess> _excess;
    qint64 _image_pixels = 0;
    QStringList _refused;
};

// The plain text a note's HTML shows, blocks separated by line feeds; its text without markup
// where the markup goes past a limit or rich text is not allowed. Empty for empty content.
QString note_plain_text(const QString& html);
