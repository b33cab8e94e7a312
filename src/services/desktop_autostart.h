#pragma once

#include <QString>

// Starting the program at login on desktops that follow the freedesktop autostart rules:
// a desktop entry in the user's autostart folder.

inline const QString AUTOSTART_FILE_NAME = QStringLiteral("Pinvora.desktop");

// $XDG_CONFIG_HOME/autostart/Pinvora.desktop, with ~/.config when the variable is unset.
QString autostart_desktop_file();

// The Exec value that runs `program` without arguments: the path as one quoted argument,
// then escaped once more as a desktop-entry string, so the file can hold any path.
QString desktop_exec_value(const QString& program);

// The whole desktop entry that starts `program`.
QString autostart_desktop_entry(const QString& program);

// Writes the entry for the running executable (atomically) or removes it. A missing entry
// counts as removed. Throws std::runtime_error naming the file on any failure.
void write_desktop_autostart(bool enabled);
