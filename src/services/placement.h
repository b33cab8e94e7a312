#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

// Where windows go on the screens: pure arithmetic on rectangles, and the one rule for which
// screen a point belongs to.

inline constexpr int CASCADE_STEP = 28;
inline constexpr int CASCADE_LIMIT = 60;
inline constexpr QPoint CASCADE_START{120, 120};

// How much of a note must lie in a screen's work area to count as visible.
inline constexpr int MIN_VISIBLE_WIDTH = 60;
inline constexpr int MIN_VISIBLE_HEIGHT = 100;

// The top-left corner for a new note of `width` × `height` in `area`: the first candidate of a
// diagonal cascade that overlaps none of `occupied`, or the last candidate when all do.
QPoint cascade_position(const QList<QRect>& occupied, int width, int height, const QRect& area,
                        QPoint start = CASCADE_START, int step = CASCADE_STEP,
                        int limit = CASCADE_LIMIT);
// Whether two rectangles share a pixel (touching edges do not).
bool rects_overlap(const QRect& a, const QRect& b);

// Whether a note rectangle shows enough of itself inside `area` (a screen's work area): at least
// MIN_VISIBLE_WIDTH wide and `min_height` high, its top not above the area's.
bool shows_enough_in(const QRect& note, const QRect& area, int min_height);
// The top-left corner that puts `rect` inside `area`, moved no further than needed; a rectangle
// wider or taller than the area is aligned with its left or top edge.
QPoint pushed_into(const QRect& rect, const QRect& area);

// Where a palette goes beside its panel (global coordinates): right of the panel, else left of
// it, else pushed into the work area; its top level with the anchor unless that would leave the
// area at the bottom.
QPoint popup_position(QSize palette, QRect panel, int anchor_top, QRect area);
// The tallest a palette may be on a work area.
int popup_max_height(QRect area);
// Where a note's toolbar goes: level with the note's top, right of it, else left of it, else
// pushed into the work area (it may then cover the note); lifted above the area's bottom.
QPoint toolbar_position(QRect note, QSize toolbar, QRect area);

// The screen under `point`, else the primary screen, else the first one; null without screens.
QScreen* screen_at_or_primary(QPoint point);
