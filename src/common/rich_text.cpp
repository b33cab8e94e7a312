/*
 * Gets a note's plain text by letting a Qt rich-text document read its HTML.
 */
#include "common/rich_text.h"

#include <QTextDocument>

QString document_plain_text(const QString& html) {
    if (html.isEmpty()) return QString();
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}
