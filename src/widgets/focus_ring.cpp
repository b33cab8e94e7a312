/*
 * Draws a 2 px dark rounded ring one pixel inside the widget, then a white ring 2 px further in.
 * The inner ring's radius shrinks by the same 2 px so the corners stay concentric.
 */
#include "widgets/focus_ring.h"

#include <QPainter>
#include <QWidget>

namespace {
constexpr double RING_WIDTH = 2.0;
}  // namespace

void paint_focus_ring(QWidget* widget, double radius) {
    if (!widget->hasFocus()) return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF outer = QRectF(widget->rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(0x11, 0x11, 0x11), RING_WIDTH));
    painter.drawRoundedRect(outer, radius, radius);
    const QRectF inner = outer.adjusted(RING_WIDTH, RING_WIDTH, -RING_WIDTH, -RING_WIDTH);
    painter.setPen(QPen(Qt::white, RING_WIDTH));
    painter.drawRoundedRect(inner, radius - RING_WIDTH, radius - RING_WIDTH);
}
