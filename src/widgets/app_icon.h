#pragma once

#include <QIcon>
#include <QImage>

inline constexpr const char* APP_ICON_FILE_NAME = "Quorla.ico";

// The application-wide icon read from the icon file beside the executable; a null icon until
// load_app_icon() found the file, never cleared afterwards.
const QIcon& app_icon();

// Looks for the icon file beside the executable once, at start-up.
void load_app_icon();

// The icon file's icon when it was loaded, else the drawn substitute (drawn afresh each call).
QIcon create_app_icon();

// The icon file's contents: the substitute picture at 16, 32, 48, 64 and 256 pixels in one
// ICO container, each image encoded by Qt's ICO writer. Empty when the writer is missing.
QByteArray app_icon_file_bytes();

// The substitute picture, a yellow note with four lines of text, at any size (64 is the
// native one). The build draws the icon file from the same picture.
QImage draw_app_icon_image(int size = 64);
