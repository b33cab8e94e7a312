#include "widgets/note_editor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "common/note_document.h"

namespace {
// Rich text copied inside Qt programs comes in this type before the HTML one.
const QString QT_RICH_TEXT = QStringLiteral("application/x-qrichtext");
}  // namespace

NoteEditor::NoteEditor(QWidget* parent) : QTextEdit(parent), _document(new NoteDocument(this)) {
    setDocument(_document);
}

std::optional<markup::Excess> NoteEditor::show_note_html(const QString& html) {
    auto* read = new NoteDocument(this);
    const std::optional<markup::Excess> excess = read->set_note_html(html);
    NoteDocument* shown = _document;
    setDocument(read);
    _document = read;
    // A child of the editor, which would otherwise keep every document it ever showed: one
    // more each time another program changed the note.
    delete shown;
    return excess;
}

bool NoteEditor::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && key->modifiers().testFlag(Qt::ControlModifier)) {
            const bool back =
                key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
            // QTextEdit's own override keeps the focus in an editable text.
            QWidget::focusNextPrevChild(!back);
            return true;
        }
    }
    return QTextEdit::event(event);
}

void NoteEditor::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || isReadOnly()) return;
    QString html;
    if (acceptRichText()) {
        if (source->hasFormat(QT_RICH_TEXT)) {
            html = QString::fromUtf8(source->data(QT_RICH_TEXT));
        } else if (source->hasHtml()) {
            html = source->html();
        }
    }
    QTextCursor cursor = textCursor();
    if (!html.isEmpty()) {
        if (const auto fragment = _document->fragment_from_html(html)) {
            cursor.insertFragment(*fragment);
        } else {
            cursor.insertText(source->hasText() ? source->text()
                                                : markup::text_without_markup(html));
        }
    } else if (source->hasText()) {
        cursor.insertText(source->text());
    }
    ensureCursorVisible();
}
