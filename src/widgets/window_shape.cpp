#include "widgets/window_shape.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

QPainterPath rounded_body(QSize size, double radius) {
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), radius, radius);
    return body;
}

namespace {

QRegion region_of(const QPainterPath& shape, QSize size) {
    QBitmap mask(size);
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawPath(shape);
    painter.end();
    return QRegion(mask);
}

// Windows share a few shapes (every note of one size has the same one): each is drawn and
// turned into a region once, not for every window and every resize.
const QRegion& cached_region_of(const QPainterPath& shape, QSize size) {
    struct Shape {
        QPainterPath path;
        QSize size;
        QRegion region;
    };
    constexpr qsizetype KEPT = 8;
    static QList<Shape> recent;
    for (qsizetype index = 0; index < recent.size(); ++index) {
        if (recent[index].size == size && recent[index].path == shape) {
            recent.move(index, 0);
            return recent.first().region;
        }
    }
    if (recent.size() == KEPT) recent.removeLast();
    recent.prepend({shape, size, region_of(shape, size)});
    return recent.first().region;
}

}  // namespace

void cut_window_to(QWidget* window, bool cut, const QPainterPath& shape) {
    if (!cut) {
        window->clearMask();
        return;
    }
    window->setMask(cached_region_of(shape, window->size()));
}
