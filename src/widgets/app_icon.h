#pragma once

#include <QIcon>

inline const QString APP_ICON_FILE_NAME = QStringLiteral("Quorla.ico");

// The application-wide icon read from the icon file; a null icon until load_app_icon() found
// the file, never cleared afterwards.
const QIcon& app_icon();

// The application icon in the sizes a title bar or a window switcher draws at 100 %
// (NOTE_WINDOW_ICON_SIZES), for the note windows, of which there may be thousands: X keeps
// every size of a window's icon in the server for each window, and the largest size alone is
// 256 KB. The frameless notes show no title bar, so the sizes of other scalings stay out.
// Null like app_icon() until the file was found.
inline constexpr int NOTE_WINDOW_ICON_SIZES[] = {16, 32, 48};
const QIcon& note_window_icon();

// The icon file of a program in the given folder: beside the executable, else in the installed
// data folder (share/pinvora of the prefix on Linux). Empty when there is none.
QString find_app_icon_file(const QString& program_dir);

// Looks for the icon file once, at start-up.
void load_app_icon();

// The icon file's icon when it was loaded, else the drawn substitute (drawn afresh each call).
QIcon create_app_icon();
