#pragma once

#include <QByteArray>
#include <QList>

// The sizes of the Windows icon file: those Windows draws at 100 %, 125 % and 150 % scaling
// (title bars, the taskbar, the tray, Start, Explorer), and 256 for Explorer's large views.
inline const QList<int> ICO_SIZES = {16, 20, 24, 30, 32, 40, 48, 64, 256};

// From this size on an image is stored as PNG, as Windows reads it since Vista: a 256-pixel
// bitmap takes 270 KB, its PNG a small part of that.
inline constexpr int ICO_PNG_FROM_SIZE = 256;

// An ICO container holding the program's picture at each of `sizes` pixels: the smaller ones
// as bitmaps encoded by Qt's ICO writer, the large ones as PNG. Empty when a writer is missing.
QByteArray ico_file_bytes(const QList<int>& sizes);
