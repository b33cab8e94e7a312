/*
 * Builds the note's rounded body path and paints it into a pixmap, keeping each painted image in
 * Qt's global pixmap cache under a key of size, colour, opacity and pixel ratio, so that later
 * notes with the same key reuse it instead of painting again.
 */
#include "widgets/note_body.h"

#include <QPainter>
#include <QPixmapCache>

#include "widgets/window_shape.h"

namespace {
constexpr double CORNER_RADIUS = 10.0;
}  // namespace

QPainterPath note_body_path(QSize size) {
    return rounded_body(size, CORNER_RADIUS);
}

QPixmap note_body_image(QSize size, const QColor& background, bool opaque, qreal pixel_ratio) {
    const QString key = QStringLiteral("pinvora-note-body:%1x%2:%3:%4:%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(background.name(QColor::HexArgb))
                            .arg(opaque)
                            .arg(pixel_ratio);
    QPixmap image;
    if (QPixmapCache::find(key, &image)) return image;
    // The backing pixels are the logical size times the ratio (200x150 at ratio 2 gives 400x300);
    // setting the ratio lets the painter keep working in logical units.
    image = QPixmap(size * pixel_ratio);
    image.setDevicePixelRatio(pixel_ratio);
    image.fill(opaque ? background : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath body = note_body_path(size);
    painter.fillPath(body, background);
    painter.setPen(QPen(background.darker(120), 1));
    painter.drawPath(body);
    painter.end();
    QPixmapCache::insert(key, image);
    return image;
}
