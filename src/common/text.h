#pragma once

#include <QString>
#include <filesystem>
#include <string>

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
