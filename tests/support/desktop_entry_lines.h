#pragma once

#include <QString>
#include <QStringList>

#include "platform/desktop_entry.h"

// The autostart desktop entry as the settings tests read it back.
inline QString autostart_file() {
    return QString::fromStdU16String(platform::autostart_desktop_file().u16string());
}

// The value of KEY in a desktop entry's text, or an empty string.
inline QString entry_line(const QString& entry, const QString& key) {
    for (const QString& line : entry.split(u'\n')) {
        if (line.startsWith(key + u'=')) return line.mid(key.size() + 1);
    }
    return {};
}
