#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace text_util {

// The one crossing between Qt text and the UTF-8 edges (SQLite, JSON, logging).
inline std::string to_utf8(const QString& text) {
    return text.toStdString();
}
inline QString from_utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The quoted form of a text in messages: the text between single quotes.
inline QString quoted(const QString& text) {
    return u'\'' + text + u'\'';
}

// A file-system path from Qt text that keeps non-ASCII folder names intact on every system.
inline std::filesystem::path to_fs_path(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

// A value quoted in a message or the log keeps about this many characters: a file can hold
// megabytes in one value, and a box or a log line that shows them all is of no use.
inline constexpr qsizetype QUOTE_LIMIT = 100;

// `text` cut after `limit` characters (code points: never inside a surrogate pair), with "…"
// where it was cut; shorter text unchanged.
inline QString shortened(const QString& text, qsizetype limit = QUOTE_LIMIT) {
    qsizetype end = 0;
    for (qsizetype kept = 0; end < text.size() && kept < limit; ++kept)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                       text.at(end + 1).isLowSurrogate()
                   ? 2
                   : 1;
    return end == text.size() ? text : text.left(end) + u'…';
}

}  // namespace text_util
