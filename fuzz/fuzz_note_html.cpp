// libFuzzer target for the way a note's HTML reaches the rich-text engine: whatever the markup,
// reading, laying out, painting and writing it back, as a note window does, must end in good
// time without a crash or a sanitizer report, and without the document opening anything.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <cstddef>
#include <cstdint>

#include "common/markup_scan.h"
#include "common/note_document.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    NoteDocument document;
    document.set_note_html(html);
    document.setTextWidth(300);
    QImage surface(320, 240, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&surface);
    document.drawContents(&painter, QRectF(0, 0, 320, 240));
    painter.end();
    // What the window writes back is read again at the next start, and pasting takes its own way.
    NoteDocument again;
    again.set_note_html(document.toHtml());
    if (const auto fragment = again.fragment_from_html(html))
        QTextCursor(&again).insertFragment(*fragment);
    note_plain_text(html);
    markup::text_without_markup(html);
    return 0;
}
