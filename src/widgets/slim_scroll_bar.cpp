/*
 * Gives a scroll bar a thin look that holds only a rounded, translucent handle. A proxy style
 * fixes the bar's thickness and the handle's minimum length, and lays out the handle and page
 * areas itself, with no arrow buttons. It paints only the handle, more opaque while the pointer is
 * over it or it is pressed. make_slim shares one style object among all bars and turns on hover
 * events so that the pointer state reaches the painting.
 */
#include "widgets/slim_scroll_bar.h"

#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {

constexpr int THICKNESS = 8;
constexpr int HANDLE_MIN_LENGTH = 24;
constexpr int HANDLE_MARGIN = 1;
constexpr double HANDLE_RADIUS = 3.0;
constexpr int HANDLE_ALPHA = 70;
constexpr int HANDLE_ACTIVE_ALPHA = 140;

class SlimScrollBarStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_ScrollBarExtent:
                return THICKNESS;
            case PM_ScrollBarSliderMin:
                return HANDLE_MIN_LENGTH;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const QRect whole = bar->rect;
        const int length = horizontal ? whole.width() : whole.height();
        const int range = bar->maximum - bar->minimum;
        // The handle's share of the length is the page's share of the whole content: pageStep 10,
        // range 30 and length 200 give 10*200/40 = 50. The qint64 product keeps pageStep*length
        // from overflowing, and the lower bound never exceeds the bar's own length.
        const int handle_length =
            range <= 0 ? length
                       : std::clamp(static_cast<int>(static_cast<qint64>(bar->pageStep) * length /
                                                     (range + bar->pageStep)),
                                    std::min(HANDLE_MIN_LENGTH, length), length);
        // The handle's start moves over the length left beside it, so at the maximum value the
        // handle's end meets the bar's end.
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                  length - handle_length, bar->upsideDown);
        const auto along = [&](int from, int size) {
            return horizontal ? QRect(whole.x() + from, whole.y(), size, whole.height())
                              : QRect(whole.x(), whole.y() + from, whole.width(), size);
        };
        switch (part) {
            case SC_ScrollBarSlider:
                return along(start, handle_length);
            case SC_ScrollBarSubPage:
                return along(0, start);
            case SC_ScrollBarAddPage:
                return along(start + handle_length, length - start - handle_length);
            case SC_ScrollBarGroove:
                return whole;
            default:
                return {};  // no arrow buttons, no first/last buttons
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
        // The handle counts as active only when it is the active subcontrol and it is hovered or
        // pressed; hover states need the WA_Hover attribute set in make_slim.
        const bool on_handle = (bar->activeSubControls & SC_ScrollBarSlider) != 0 &&
                               (bar->state & (State_MouseOver | State_Sunken)) != 0;
        // The palette's text colour at a low alpha.
        QColor handle = bar->palette.color(QPalette::WindowText);
        handle.setAlpha(on_handle ? HANDLE_ACTIVE_ALPHA : HANDLE_ALPHA);
        const QRectF area =
            QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                .adjusted(HANDLE_MARGIN, HANDLE_MARGIN, -HANDLE_MARGIN, -HANDLE_MARGIN);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(handle);
        painter->drawRoundedRect(area, HANDLE_RADIUS, HANDLE_RADIUS);
        painter->restore();
    }
};

}  // namespace

void make_slim(QScrollBar* bar) {
    // Made on first use, after the application object; it lives as long as the program.
    static SlimScrollBarStyle* const style = new SlimScrollBarStyle;
    bar->setStyle(style);
    // Without this attribute the state never carries MouseOver, so the handle would not change
    // under the pointer.
    bar->setAttribute(Qt::WA_Hover);
}
