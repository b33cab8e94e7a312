#pragma once

#include <QPainterPath>
#include <QSize>

class QWidget;

// A rounded rectangle filling a window of `size`, its outline on whole pixels.
QPainterPath rounded_body(QSize size, double radius);

// Without a compositing manager a translucent window's transparent corners show black: such a
// window is cut to its painted shape instead. `cut` false gives the window its full rectangle
// back. The path is in the window's own coordinates and drawn with its outline, so no painted
// edge is cut away.
void cut_window_to(QWidget* window, bool cut, const QPainterPath& shape);
