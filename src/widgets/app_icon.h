#pragma once

#include <QIcon>

inline const QString APP_ICON_FILE_NAME = QStringLiteral("Quorla.ico");

// The application-wide icon read from the icon file beside the executable; a null icon until
// load_app_icon() found the file, never cleared afterwards.
const QIcon& app_icon();

// Looks for the icon file beside the executable once, at start-up.
void load_app_icon();

// The icon file's icon when it was loaded, else the drawn substitute (drawn afresh each call).
QIcon create_app_icon();
