#pragma once

#include <QImage>

// The program's picture, a yellow note with four lines of text, at any size (64 is the native
// one). The build draws the icon file from it, and the program paints it where that file is
// missing.
QImage draw_app_icon_image(int size = 64);
