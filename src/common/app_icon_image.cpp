#include "common/app_icon_image.h"

#include <QPainter>

QImage draw_app_icon_image(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-pixel grid and scaled, so every size shows the same picture.
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(QPen(QColor("#E0B23A"), 1));
    painter.setBrush(QColor("#FFD55E"));
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
    painter.setPen(QPen(QColor("#222222"), 1));
    for (int y : {24, 32, 40}) painter.drawLine(18, y, 46, y);
    painter.drawLine(18, 52, 36, 52);
    painter.end();
    return image;
}
