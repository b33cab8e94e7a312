// Moving, resizing and keeping a note window on a screen.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTextEdit>
#include <algorithm>

#include "logging_config.h"
#include "services/placement.h"
#include "widgets/sticky_note.h"

namespace {

// The rectangle that holds every work area. A note larger than it (a damaged or hand-edited
// record) fits no arrangement of the screens and is brought down to it; any smaller note, one
// spanning two monitors say, is left as the user made it.
QRect all_work_areas(const QList<QScreen*>& screens) {
    QRect united;
    // An empty QRect united with a rectangle gives that rectangle. Two 1920×1040 work areas side
    // by side give 3840×1040.
    for (const QScreen* screen : screens) united = united.united(screen->availableGeometry());
    return united;
}

// Whether some screen shows enough of a note at `place`.
bool accepted_by_a_screen(const QRect& place, const QList<QScreen*>& screens) {
    // A note lower than MIN_VISIBLE_HEIGHT needs only its own height to be shown.
    const int min_height = std::min(MIN_VISIBLE_HEIGHT, place.height());
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return shows_enough_in(place, screen->availableGeometry(), min_height);
    });
}

}  // namespace

using namespace note_edges;

int note_edges::hit_test_dirs(QPoint point, int width, int height) {
    int dirs = 0;
    // The bands are inclusive: at width 200, x ≤ 10 gives WEST and x ≥ 190 gives EAST, and a
    // corner point gets two bits, such as NORTH | WEST.
    if (point.y() <= EDGE) dirs |= NORTH;
    if (point.y() >= height - EDGE) dirs |= SOUTH;
    if (point.x() <= EDGE) dirs |= WEST;
    if (point.x() >= width - EDGE) dirs |= EAST;
    return dirs;
}

std::optional<Qt::CursorShape> note_edges::cursor_for_dirs(int dirs) {
    switch (dirs) {
        // Opposite bits together occur only on a window no wider or taller than 2 × EDGE, and they
        // get the one-axis cursor. Three or four bits get no cursor.
        case WEST | EAST:
        case WEST:
        case EAST:
            return Qt::SizeHorCursor;
        case NORTH | SOUTH:
        case NORTH:
        case SOUTH:
            return Qt::SizeVerCursor;
        case NORTH | WEST:
        case SOUTH | EAST:
            return Qt::SizeFDiagCursor;
        case NORTH | EAST:
        case SOUTH | WEST:
            return Qt::SizeBDiagCursor;
        default:
            return std::nullopt;
    }
}

void StickyNote::begin_move(QPoint global_point) {
    _resize.reset();
    // The offset from the window's corner to the pointer stays fixed while the pointer moves.
    _drag_offset = global_point - pos();
}

void StickyNote::move_to(QPoint global_point) {
    if (!_drag_offset) return;
    move(global_point - *_drag_offset);
    if (toolbar_visible()) _position_toolbar();
}

bool StickyNote::finish_move() {
    if (!_drag_offset) return false;
    _drag_offset.reset();
    // The user chose this place, so any remembered _home is dropped, and the record is written
    // even if the note ended where it started.
    _home.reset();
    _write_record("Failed to save note position id=" + _id_text());
    return true;
}

int StickyNote::_hit_test(QPoint window_point) const {
    return hit_test_dirs(window_point, width(), height());
}

void StickyNote::begin_resize(QPoint global_point, int dirs) {
    _drag_offset.reset();
    // Zero directions fall back to the bottom-right corner.
    _resize = ResizeState{geometry(), global_point, dirs == 0 ? (SOUTH | EAST) : dirs};
}

void StickyNote::apply_resize(QPoint global_point) {
    if (!_resize) return;
    const QRect start = _resize->start_geometry;
    const int dirs = _resize->dirs;
    // Both deltas are taken from the press point and the geometry at press time, not from the last
    // move, so rounding never accumulates.
    const int dx = global_point.x() - _resize->start_point.x();
    const int dy = global_point.y() - _resize->start_point.y();
    int left = start.x();
    int top = start.y();
    int new_width = start.width();
    int new_height = start.height();
    if (dirs & SOUTH) new_height = start.height() + dy;
    if (dirs & NORTH) {
        top = start.y() + dy;
        new_height = start.height() - dy;
    }
    if (dirs & EAST) new_width = start.width() + dx;
    if (dirs & WEST) {
        left = start.x() + dx;
        new_width = start.width() - dx;
    }
    // The edge opposite the dragged one never moves, also at the minimum size.
    if (new_width < MIN_WIDTH) {
        // For a start at x 100 and width 300, dragging WEST by 150 would give width 150. The width
        // becomes 180 and left becomes 220, which keeps the right edge at 400.
        if (dirs & WEST) left = start.x() + start.width() - MIN_WIDTH;
        new_width = MIN_WIDTH;
    }
    if (new_height < MIN_HEIGHT) {
        if (dirs & NORTH) top = start.y() + start.height() - MIN_HEIGHT;
        new_height = MIN_HEIGHT;
    }
    setGeometry(left, top, new_width, new_height);
}

bool StickyNote::finish_resize() {
    if (!_resize) return false;
    _resize.reset();
    _home.reset();
    _write_record("Failed to save note size id=" + _id_text());
    return true;
}

QPoint StickyNote::_to_window_pos(QObject* source, QPoint point) const {
    // Only the editor and its viewport are filtered, so any other source is treated as the
    // viewport.
    const QWidget* from = source == _editor ? static_cast<QWidget*>(_editor) : _editor->viewport();
    return from->mapTo(this, point);
}

void StickyNote::_update_hover_cursor(QPoint window_point, Qt::CursorShape fallback,
                                      bool unset_fallback) {
    // An edge band shows its resize cursor. Elsewhere the cursor is unset over the window itself,
    // or set to the fallback over the editor.
    if (const auto shape = cursor_for_dirs(_hit_test(window_point))) {
        setCursor(*shape);
    } else if (unset_fallback) {
        unsetCursor();
    } else {
        setCursor(fallback);
    }
}

void StickyNote::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int dirs = _hit_test(event->position().toPoint());
        // A press away from the bands is left to the base handler.
        if (dirs != 0) {
            begin_resize(event->globalPosition().toPoint(), dirs);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void StickyNote::mouseMoveEvent(QMouseEvent* event) {
    if (resizing()) {
        apply_resize(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (moving()) {
        move_to(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    _update_hover_cursor(event->position().toPoint(), Qt::ArrowCursor, true);
    QWidget::mouseMoveEvent(event);
}

void StickyNote::mouseReleaseEvent(QMouseEvent* event) {
    // A release that ended a resize is consumed. Otherwise any move in progress is finished and
    // the base handler runs.
    if (finish_resize()) {
        event->accept();
        return;
    }
    finish_move();
    QWidget::mouseReleaseEvent(event);
}

bool StickyNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _editor && watched != _editor->viewport()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseMove: {
            // While dragging, the cursor stays as it was set at the start.
            if (resizing() || moving()) return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            _update_hover_cursor(_to_window_pos(watched, mouse->position().toPoint()),
                                 Qt::IBeamCursor, false);
            return false;
        }
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const int dirs = _hit_test(_to_window_pos(watched, mouse->position().toPoint()));
            if (dirs == 0) return false;
            begin_resize(mouse->globalPosition().toPoint(), dirs);
            // The press is consumed, so the editor neither moves its text cursor nor starts a
            // selection at the edge.
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Returns true only when a resize ended, so other releases reach the editor.
            return finish_resize();
        default:
            return false;
    }
}

void StickyNote::screens_changed() {
    // Hidden notes wait for their showEvent, and a note being dragged is left to the user.
    if (!isVisible() || moving() || resizing()) return;
    // A monitor that the note had to leave is back: it returns to its own place.
    if (_home && accepted_by_a_screen(*_home, QGuiApplication::screens())) {
        const QRect home = *_home;
        _home.reset();
        _place_and_write(home);
        return;
    }
    _ensure_on_screen();
}

void StickyNote::_ensure_on_screen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return;
    // Sizes below the minimum fall back to the defaults and are then capped to the union of work
    // areas. A note 5000 px wide on 3840 px of screens becomes 3840 wide, and that change is
    // written.
    int w = _note.width >= MIN_WIDTH ? _note.width : DEFAULT_WIDTH;
    int h = _note.height >= MIN_HEIGHT ? _note.height : DEFAULT_HEIGHT;
    const QRect bound = all_work_areas(screens);
    const bool too_large = w > bound.width() || h > bound.height();
    w = std::min(w, bound.width());
    h = std::min(h, bound.height());
    const QRect wanted(_note.x, _note.y, w, h);
    // A place some screen accepts is kept. Only a capped size is written; any other correction
    // changes the window alone.
    if (accepted_by_a_screen(wanted, screens)) {
        if (too_large) {
            _place_and_write(wanted);
        } else if (geometry() != wanted) {
            setGeometry(wanted);
        }
        return;
    }
    // Remembered for this run, so the note goes back when its monitor returns (a display asleep,
    // a switched KVM) unless the user moves it meanwhile.
    if (!_home) _home = wanted;
    // Otherwise the note is pushed into the work area of the screen at its centre, or of the
    // primary screen, and that place is written.
    const QRect area = screen_at_or_primary(wanted.center())->availableGeometry();
    _place_and_write(QRect(pushed_into(wanted, area), wanted.size()));
}

void StickyNote::_place_and_write(const QRect& place) {
    // The comparison is with the record, not the window. A place the record already holds is not
    // written again; the window only moves there if it is elsewhere.
    if (place != QRect(_note.x, _note.y, _note.width, _note.height)) {
        setGeometry(place);
        _note.x = place.x();
        _note.y = place.y();
        _note.width = place.width();
        _note.height = place.height();
        _write_record("Failed to save repositioned note id=" + _id_text(),
                      "Reposition not saved, database closed id=" + _id_text());
    } else if (pos() != place.topLeft()) {
        setGeometry(place);
    }
}
