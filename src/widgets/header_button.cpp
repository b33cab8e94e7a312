/*
 * Paints the header glyph button in three layers: a translucent rounded shade while hovered or
 * pressed, a dark frame while focused, then the glyph centred in dark text. The size hint is
 * cached by _measure at construction and again on every font change. Each remeasure is followed by
 * updateGeometry so that layouts ask for the new size. Entering and leaving only schedule a
 * repaint, which is how the shade follows the pointer.
 */
#include "widgets/header_button.h"

#include <QEvent>
#include <QPainter>

namespace {

const QColor GLYPH_COLOR(0x22, 0x22, 0x22);
const QColor HOVER_SHADE(0, 0, 0, 40);
// A dark frame: every background of the palette is light, so it shows on all of them.
const QColor FOCUS_FRAME(0x11, 0x11, 0x11);
constexpr int FOCUS_WIDTH = 2;
constexpr double CORNER_RADIUS = 3.0;

}  // namespace

HeaderButton::HeaderButton(const QString& glyph, int pixel_size, bool bold, int padding,
                           QWidget* parent)
    : QPushButton(glyph, parent), _padding(padding) {
    QFont glyph_font = font();
    glyph_font.setPixelSize(pixel_size);
    glyph_font.setBold(bold);
    setFont(glyph_font);
    _measure();
}

void HeaderButton::_measure() {
    const QFontMetrics metrics = fontMetrics();
    // Width is the glyph's advance plus padding on both sides, and height is the font's line
    // height; a 10 px glyph with padding 4 gives 18 px.
    _size_hint = {metrics.horizontalAdvance(text()) + 2 * _padding, metrics.height()};
}

void HeaderButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        _measure();
        updateGeometry();
    }
}

void HeaderButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    update();
}

void HeaderButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    update();
}

void HeaderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(HOVER_SHADE);
        painter.drawRoundedRect(area, CORNER_RADIUS, CORNER_RADIUS);
    }
    if (hasFocus()) {
        // A pen is centred on its path, so insetting by half its width keeps the whole 2 px frame
        // inside the button.
        const double inset = FOCUS_WIDTH / 2.0;
        painter.setPen(QPen(FOCUS_FRAME, FOCUS_WIDTH));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), CORNER_RADIUS,
                                CORNER_RADIUS);
    }
    painter.setPen(GLYPH_COLOR);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
