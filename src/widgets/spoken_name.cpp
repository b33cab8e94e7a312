/*
 * Derives a note's screen-reader name from its opening words. The document overload gathers blocks
 * as newline-ended lines until at least TEXT_READ characters are held. The string overload cuts
 * that to TEXT_READ, splits on runs of whitespace and keeps the first WORDS words.
 */
#include "widgets/spoken_name.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>

namespace {
constexpr int WORDS = 6;
// Enough text for the words, whatever their length.
constexpr qsizetype TEXT_READ = 200;
}  // namespace

QString note_spoken_name(const QString& text) {
    static const QRegularExpression SPACES(QStringLiteral("\\s+"));
    const QStringList words = text.left(TEXT_READ).split(SPACES, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("Заметка: пустая");
    return QStringLiteral("Заметка: %1").arg(words.mid(0, WORDS).join(u' '));
}

QString note_spoken_name(const QTextDocument* document) {
    QString text;
    // The loop stops after the block that reaches TEXT_READ, so text holding only spaces and
    // newlines still ends as the "пустая" name.
    for (QTextBlock block = document->begin(); block.isValid() && text.size() < TEXT_READ;
         block = block.next()) {
        text += block.text() + u'\n';
    }
    return note_spoken_name(text);
}
