/*
 * Renders notes as a standalone HTML page for reading. The page has a fixed head with an inline
 * style sheet, a heading with the export time and the note count, then one card per note in a
 * wrapping grid. Every value taken from a note is HTML-escaped before it goes into the markup or
 * into a style attribute.
 */
#include "services/export_page.h"

#include <cmath>

#include "common/note_document.h"
#include "platform/product_name.h"

namespace {

const QString TITLE = QStringLiteral("Заметки " PINVORA_NAME);

// The ampersand is replaced first, so the entities added after it are not escaped a second time.
QString html_escape(const QString& text) {
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"))
        .replace(u'\'', QStringLiteral("&#x27;"));
    return escaped;
}

QString card_line(const Note& note) {
    QString text = note_plain_text(note.content);
    // Gives a card with no text a visible placeholder.
    if (text.isEmpty()) text = QStringLiteral("(пусто)");
    // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
    const QString opacity = QString::number(std::nearbyint(note.opacity * 100.0), 'f', 0);
    // Opacity is shown as a whole percent: 0.125 gives 12.5, which rounds to 12. The colours are
    // escaped because they sit inside a double-quoted style attribute.
    return QStringLiteral(
               "<article class=\"note\" style=\"background: %1; color: %2;\"><pre>%3</pre>"
               "<div class=\"meta\">Шрифт %4 пт&nbsp;· %5&nbsp;· %6%</div></article>")
        .arg(html_escape(note.background_color), html_escape(note.text_color), html_escape(text),
             QString::number(note.font_size),
             note.bold ? QStringLiteral("жирный") : QStringLiteral("обычный"), opacity);
}

// Each line of the sheet already ends in a line feed, which is why build_html appends it directly.
const char* const STYLE_SHEET =
    "  body { background: #f2f2f2; color: #222; margin: 0; padding: 24px;\n"
    "         font-family: \"Segoe UI\", Arial, sans-serif; }\n"
    "  h1 { font-size: 20px; margin: 0 0 4px; }\n"
    "  .subtitle { color: #666; font-size: 13px; margin-bottom: 20px; }\n"
    "  .grid { display: flex; flex-wrap: wrap; gap: 16px; }\n"
    "  .note { width: 300px; min-height: 140px; padding: 14px;\n"
    "          border-radius: 10px; border: 1px solid rgba(0,0,0,0.25);\n"
    "          box-sizing: border-box; display: flex; flex-direction: column; }\n"
    "  .note pre { margin: 0 0 12px; white-space: pre-wrap; word-wrap: break-word;\n"
    "              font: inherit; flex: 1; }\n"
    "  .meta { font-size: 11px; opacity: 0.6; }\n";

}  // namespace

QString build_html(const std::vector<Note>& notes, const QDateTime& now) {
    QString page;
    // Appends one piece of markup followed by a line feed.
    const auto line = [&page](const QString& text) { page += text + u'\n'; };
    line(QStringLiteral("<!DOCTYPE html>"));
    line(QStringLiteral("<html lang=\"ru\">"));
    line(QStringLiteral("<head>"));
    line(QStringLiteral("<meta charset=\"utf-8\">"));
    line(QStringLiteral("<title>%1</title>").arg(TITLE));
    line(QStringLiteral("<style>"));
    // Added without line(), since the sheet text already ends in a line feed.
    page += QString::fromUtf8(STYLE_SHEET);
    line(QStringLiteral("</style>"));
    line(QStringLiteral("</head>"));
    line(QStringLiteral("<body>"));
    line(QStringLiteral("<h1>%1</h1>").arg(TITLE));
    line(QStringLiteral("<div class=\"subtitle\">Выгружено %1 · заметок: %2</div>")
             .arg(now.toString(QStringLiteral("dd.MM.yyyy HH:mm")))
             .arg(notes.size()));
    line(QStringLiteral("<div class=\"grid\">"));
    for (const Note& note : notes) line(card_line(note));
    line(QStringLiteral("</div>"));
    line(QStringLiteral("</body>"));
    line(QStringLiteral("</html>"));
    return page;
}
