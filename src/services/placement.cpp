/*
 * Places windows using plain rectangle arithmetic: a diagonal cascade that wraps inside a work
 * area for new notes, an overlap test with exclusive edges, a visibility test, and clamping into
 * an area. Popups and toolbars share one side-placement rule and differ only in gap and anchor
 * top. Only the screen lookup touches the running application.
 */
#include "services/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

constexpr int POPUP_GAP = 6;
constexpr int TOOLBAR_GAP = 8;
constexpr int POPUP_MIN_HEIGHT = 160;
constexpr int POPUP_SCREEN_MARGIN = 16;

// C++ % keeps the sign of a negative value, so -3 % 5 is -3; this returns 2, keeping every cascade
// coordinate within [0, modulus).
int positive_mod(int value, int modulus) {
    const int remainder = value % modulus;
    return remainder < 0 ? remainder + modulus : remainder;
}

// A window of this size goes right of the anchor rectangle where it fits in the area, else left
// of it where that does not leave the area, else as far right as the area allows; its top is
// `top` unless the window would then end below the area.
QPoint beside(QRect anchor, int top, QSize size, QRect area, int gap) {
    const int right = anchor.x() + anchor.width() + gap;
    const int left = anchor.x() - size.width() - gap;
    int x = right;
    // Example: anchor x 100 width 200, gap 6, window width 300, area 0..599. Right gives 306 and
    // would end at 606, and left gives -206, outside the area, so x becomes min(max(306, 0), 300)
    // = 300.
    if (right + size.width() > area.right() + 1) {
        x = left >= area.left()
                ? left
                : std::min(std::max(right, area.left()), area.right() - size.width() + 1);
    }
    int y = top;
    if (y + size.height() > area.bottom() + 1) {
        y = std::max(area.top(), area.bottom() - size.height() + 1);
    }
    return {x, y};
}

}  // namespace

QPoint cascade_position(const QList<QRect>& occupied, int width, int height, const QRect& area,
                        QPoint start, int step, int limit) {
    // The span is at least 1, so the modulus never divides by zero when the note is as wide or
    // tall as the area, or larger.
    const int span_x = std::max(1, area.width() - width);
    const int span_y = std::max(1, area.height() - height);
    const int x0 = std::min(std::max(start.x(), area.left()), area.left() + span_x);
    const int y0 = std::min(std::max(start.y(), area.top()), area.top() + span_y);
    QPoint candidate;
    for (int index = 0; index < limit; ++index) {
        const int offset = index * step;
        // Each step moves both axes by `step` and wraps within the span. For a 200×150 note in a
        // 1000×800 area the spans are 800 and 650, so from (120,120) candidate 25 lands at x 820
        // mod 800 = 20 and y 820 mod 650 = 170.
        candidate = QPoint(area.left() + positive_mod(x0 - area.left() + offset, span_x),
                           area.top() + positive_mod(y0 - area.top() + offset, span_y));
        const QRect placed(candidate, QSize(width, height));
        const bool free = std::none_of(occupied.begin(), occupied.end(), [&](const QRect& other) {
            return rects_overlap(placed, other);
        });
        if (free) return candidate;
    }
    return candidate;
}

bool rects_overlap(const QRect& a, const QRect& b) {
    // The comparisons are strict: a at x 0 width 10 and b at x 10 share only the edge line, 10 <
    // 10 fails, and they do not overlap.
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
           b.y() < a.y() + a.height();
}

bool shows_enough_in(const QRect& note, const QRect& area, int min_height) {
    const QRect visible = note.intersected(area);
    const int visible_width = visible.isEmpty() ? 0 : visible.width();
    const int visible_height = visible.isEmpty() ? 0 : visible.height();
    return visible_width >= MIN_VISIBLE_WIDTH && note.top() >= area.top() &&
           visible_height >= min_height;
}

QPoint pushed_into(const QRect& rect, const QRect& area) {
    const int right = area.left() + area.width() - 1;
    const int bottom = area.top() + area.height() - 1;
    return {std::max(area.left(), std::min(rect.x(), right - rect.width() + 1)),
            std::max(area.top(), std::min(rect.y(), bottom - rect.height() + 1))};
}

QPoint popup_position(QSize palette, QRect panel, int anchor_top, QRect area) {
    return beside(panel, anchor_top, palette, area, POPUP_GAP);
}

// The height never goes below POPUP_MIN_HEIGHT, even on a work area shorter than that.
int popup_max_height(QRect area) {
    return std::max(POPUP_MIN_HEIGHT, area.height() - POPUP_SCREEN_MARGIN);
}

QPoint toolbar_position(QRect note, QSize toolbar, QRect area) {
    return beside(note, note.y(), toolbar, area, TOOLBAR_GAP);
}

QScreen* screen_at_or_primary(QPoint point) {
    if (QScreen* under = QGuiApplication::screenAt(point)) return under;
    if (QScreen* primary = QGuiApplication::primaryScreen()) return primary;
    // QList::value gives a null pointer when the list of screens is empty.
    return QGuiApplication::screens().value(0);
}
