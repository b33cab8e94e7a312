/*
 * Keeps the sticky-note windows and the database in step: each window is opened from a stored
 * note, filed by its id in NoteWindows, and removed from it when its note is deleted. New and
 * imported notes are written to the database first and then read back, so a window always shows
 * the stored values. Placement goes through cascade_position over the visible windows' stored
 * rectangles on the screen under the cursor. Screen changes recheck the visible windows, and the
 * show and hide commands share the remembered set of ids that hide_all fills.
 */
#include "services/note_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "database/database.h"
#include "logging_config.h"
#include "services/settings.h"
#include "widgets/sticky_note.h"

namespace {

std::shared_ptr<spdlog::logger> log() { return get_logger("services.note_manager"); }

// Remainder that is never negative, for wrapping offsets: -3 mod 5 gives 2, where % alone gives
// -3.
int positive_mod(int value, int modulus) {
    const int remainder = value % modulus;
    return remainder < 0 ? remainder + modulus : remainder;
}

QRect record_rect(const Note& note) { return QRect(note.x, note.y, note.width, note.height); }

}  // namespace

QPoint cascade_position(const QList<QRect>& occupied, int width, int height, const QRect& area,
                        QPoint start, int step, int limit) {
    // At least 1, so the modulo below never divides by zero when the window is as wide as the area
    // or wider.
    const int span_x = std::max(1, area.width() - width);
    const int span_y = std::max(1, area.height() - height);
    const int x0 = std::min(std::max(start.x(), area.left()), area.left() + span_x);
    const int y0 = std::min(std::max(start.y(), area.top()), area.top() + span_y);
    QPoint candidate;
    // Steps diagonally from the clamped start and wraps inside the area. With a 1920×1080 area, a
    // 300×200 note, start (100,100) and step 30: span is 1620×880, index 0 tries (100,100), index
    // 1 tries (130,130), and an x offset of 1700 wraps to 80.
    for (int index = 0; index < limit; ++index) {
        const int offset = index * step;
        candidate = QPoint(area.left() + positive_mod(x0 - area.left() + offset, span_x),
                           area.top() + positive_mod(y0 - area.top() + offset, span_y));
        const QRect placed(candidate, QSize(width, height));
        const bool free = std::none_of(occupied.begin(), occupied.end(), [&](const QRect& other) {
            return rects_overlap(placed, other);
        });
        if (free) return candidate;
    }
    // When every try overlaps, the last candidate is used anyway; with a limit of 0 this is
    // QPoint().
    return candidate;
}

bool rects_overlap(const QRect& a, const QRect& b) {
    // Strict comparisons, so rectangles that only touch do not overlap: a at x 0 of width 100 and
    // b at x 100 give 100 < 100, false.
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
           b.y() < a.y() + a.height();
}

QString plural_notes(qint64 count) {
    const qint64 n = count < 0 ? -count : count;
    // Russian plural forms: 1 and 21 give "заметка", 11 gives "заметок", 2–4 and 22 give
    // "заметки", 12–14 give "заметок". A negative count takes the form of its absolute value.
    if (n % 10 == 1 && n % 100 != 11) return QStringLiteral("заметка");
    if (n % 10 >= 2 && n % 10 <= 4 && !(n % 100 >= 12 && n % 100 <= 14)) {
        return QStringLiteral("заметки");
    }
    return QStringLiteral("заметок");
}

QString notes_count_label(qint64 count) {
    return QStringLiteral("Pinvora — %1 %2").arg(count).arg(plural_notes(count));
}

bool NoteWindows::contains(qint64 id) const { return _by_id.contains(id); }

StickyNote* NoteWindows::value(qint64 id) const { return _by_id.value(id, nullptr); }

// Removing first keeps a reused id from leaving its old window in the ordered list, which show_one
// walks.
void NoteWindows::insert(qint64 id, StickyNote* window) {
    remove(id);
    _windows.push_back(window);
    _by_id.insert(id, window);
}

void NoteWindows::remove(qint64 id) {
    StickyNote* window = _by_id.take(id);
    if (window != nullptr) std::erase(_windows, window);
}

NoteManager::NoteManager(Database& store, QObject* parent, Settings* shared_settings)
    : QObject(parent), database(store), settings(shared_settings) {
    // Without shared settings the manager makes and owns its own, so settings is never null after
    // this.
    if (settings == nullptr) {
        _own_settings = std::make_unique<Settings>();
        settings = _own_settings.get();
    }
    for (QScreen* screen : QGuiApplication::screens()) _watch_screen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &NoteManager::_watch_screen);
    // Deferred, so the check sees the screen list after the change has settled.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        QTimer::singleShot(0, this, &NoteManager::_recheck_visible_notes);
    });
}

// The note windows are top-level windows without a parent: the manager owns them.
NoteManager::~NoteManager() { qDeleteAll(windows.list()); }

void NoteManager::_watch_screen(QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this,
            &NoteManager::_recheck_visible_notes);
}

void NoteManager::_recheck_visible_notes() {
    for (StickyNote* window : windows.list()) {
        // Windows being dragged or resized are skipped, so a moving window is not pulled back
        // while the user holds it.
        if (window->isVisible() && !window->moving() && !window->resizing()) {
            window->_ensure_on_screen();
        }
    }
}

void NoteManager::load_all() {
    const std::vector<Note> notes = database.get_all_notes();
    // Nothing is emitted for an empty database.
    if (notes.empty()) return;
    for (const Note& note : notes) _open_window(note, true);
    Q_EMIT notes_changed();
}

StickyNote* NoteManager::_open_window(const Note& note, bool show) {
    auto* window = new StickyNote(note, database, settings);
    connect(window, &StickyNote::delete_requested, this, &NoteManager::delete_window);
    // The note's own "+" button: a failure is logged, never left to the event loop.
    connect(window, &StickyNote::new_note_requested, this, [this] {
        run_logged(*log(), "Failed to create note", [this] { create_note(); });
    });
    // A note without an id is filed under -1; inserting under an id that is already present
    // replaces the earlier window in both lookups.
    windows.insert(note.id.value_or(-1), window);
    if (show) window->show();
    return window;
}

QPoint NoteManager::_free_position(int width, int height) const {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    // Falls back from the cursor's screen to the primary one, then to a fixed 1920×1080 area when
    // there is no screen at all.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    QList<QRect> occupied;
    for (StickyNote* window : windows.list()) {
        // Uses each window's stored note rectangle, not its live geometry.
        if (window->isVisible()) occupied << record_rect(window->note);
    }
    return cascade_position(occupied, width, height, area);
}

StickyNote* NoteManager::create_note() {
    QVariantMap fields = settings->note_defaults();
    const QPoint place =
        _free_position(fields.value("width").toInt(), fields.value("height").toInt());
    fields.insert("x", place.x());
    fields.insert("y", place.y());
    const qint64 id = database.create_note(fields);
    // Reads the stored note back, so the window shows what the database holds; a note missing
    // right after creation is an error.
    const std::optional<Note> note = database.get_note(id);
    if (!note) throw std::runtime_error("created note " + std::to_string(id) + " is missing");
    StickyNote* window = _open_window(*note, true);
    _raise_window(window);
    Q_EMIT notes_changed();
    return window;
}

bool NoteManager::_position_visible(const QVariant& x, const QVariant& y, int width,
                                    int height) {
    // A missing or null coordinate counts as not visible, so the caller places the note itself.
    if (!x.isValid() || x.isNull() || !y.isValid() || y.isNull()) return false;
    const QRect wanted(x.toInt(), y.toInt(), width, height);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (shows_enough_in(wanted, screen->availableGeometry(), MIN_VISIBLE_HEIGHT)) return true;
    }
    return false;
}

QList<StickyNote*> NoteManager::import_notes(const std::vector<QVariantMap>& records) {
    QList<StickyNote*> created;
    // Each record is a copy, so the x and y written below never reach the caller's records.
    for (QVariantMap fields : records) {
        const int width = fields.value("width", DEFAULT_WIDTH).toInt();
        const int height = fields.value("height", DEFAULT_HEIGHT).toInt();
        if (!_position_visible(fields.value("x"), fields.value("y"), width, height)) {
            const QPoint place = _free_position(width, height);
            fields.insert("x", place.x());
            fields.insert("y", place.y());
        }
        qint64 id = 0;
        try {
            id = database.create_note(fields);
        } catch (const std::exception& error) {
            // A note the database refuses is logged and skipped; the others are still imported.
            log_exception(*log(), "Failed to import note from file", error);
            continue;
        }
        const std::optional<Note> note = database.get_note(id);
        // This throw ends the loop, but windows already opened stay open and no notes_changed is
        // emitted.
        if (!note) throw std::runtime_error("imported note " + std::to_string(id) + " is missing");
        created << _open_window(*note, true);
    }
    log()->info("Imported {} notes", created.size());
    if (!created.isEmpty()) Q_EMIT notes_changed();
    return created;
}

void NoteManager::delete_window(StickyNote* window) {
    const qint64 id = window->note.id.value_or(-1);
    // The database goes first: when the delete fails the window stays open and stays filed.
    try {
        database.delete_note(id);
    } catch (const std::exception& error) {
        log_exception(*log(), "Failed to delete note id=" + std::to_string(id) + " from database",
                      error);
        return;
    }
    windows.remove(id);
    window->close();
    // Deferred deletion, because this slot runs from the window's own delete_requested signal.
    window->deleteLater();
    Q_EMIT notes_changed();
}

QList<qint64> NoteManager::_visible_ids() const {
    QList<qint64> ids;
    for (StickyNote* window : windows.list()) {
        if (window->isVisible()) ids << window->note.id.value_or(-1);
    }
    return ids;
}

void NoteManager::_raise_window(StickyNote* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

void NoteManager::show_one() {
    const std::vector<StickyNote*>& all = windows.list();
    if (all.empty()) return;
    std::vector<StickyNote*> visible;
    std::copy_if(all.begin(), all.end(), std::back_inserter(visible),
                 [](StickyNote* window) { return window->isVisible(); });
    // No window visible: show the first. Several: keep only the first. Exactly one window in all:
    // toggle it off. Otherwise hide the visible one and show the next in insertion order, wrapping
    // to the front.
    if (visible.empty()) {
        _raise_window(all.front());
    } else if (visible.size() > 1) {
        for (auto it = visible.begin() + 1; it != visible.end(); ++it) (*it)->hide();
        _raise_window(visible.front());
    } else if (all.size() == 1) {
        visible.front()->hide();
    } else {
        const auto at = std::find(all.begin(), all.end(), visible.front());
        StickyNote* next = std::next(at) == all.end() ? all.front() : *std::next(at);
        visible.front()->hide();
        _raise_window(next);
    }
}

void NoteManager::hide_all() {
    _visible_before_hide = _visible_ids();
    for (StickyNote* window : windows.list()) window->hide();
}

void NoteManager::show_all() {
    QList<StickyNote*> targets;
    // Ids deleted since hide_all are dropped here; when none remain, every window is shown.
    for (qint64 id : std::as_const(_visible_before_hide)) {
        if (StickyNote* window = windows.value(id)) targets << window;
    }
    if (targets.isEmpty()) targets = QList<StickyNote*>(windows.list().begin(), windows.list().end());
    for (StickyNote* window : targets) {
        window->show();
        window->raise();
    }
    // Clearing the set makes the next show_all without a hide show every window.
    _visible_before_hide.clear();
    if (!targets.isEmpty()) targets.first()->activateWindow();
}

void NoteManager::close_all() {
    // Iterates a copy, so changes to the window list made while windows close cannot break the
    // loop.
    const std::vector<StickyNote*> snapshot = windows.list();
    for (StickyNote* window : snapshot) window->close();
}
