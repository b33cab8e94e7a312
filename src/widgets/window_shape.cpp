#include "widgets/window_shape.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

QPainterPath rounded_body(QSize size, double radius) {
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), radius, radius);
    return body;
}

void cut_window_to(QWidget* window, bool cut, const QPainterPath& shape) {
    if (!cut) {
        window->clearMask();
        return;
    }
    QBitmap mask(window->size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawPath(shape);
    painter.end();
    window->setMask(mask);
}
