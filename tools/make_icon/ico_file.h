#pragma once

#include <QByteArray>
#include <QList>

// An ICO container holding the program's picture at each of `sizes` pixels, each image encoded
// by Qt's ICO writer. Empty when the writer is missing.
QByteArray ico_file_bytes(const QList<int>& sizes);
