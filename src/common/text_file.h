#pragma once

#include <QString>

// Writes `text` as UTF-8 without byte-order mark or line-ending translation, replacing the
// file atomically. Throws std::system_error with the cause's code on failure.
void write_text(const QString& path, const QString& text);
