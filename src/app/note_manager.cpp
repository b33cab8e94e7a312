/*
 * Owns the top-level note windows and keeps them matched to the database rows. At most
 * _opened_at_once_limit windows exist at once: the newest notes get them, older ids wait in
 * _unopened, and rows chosen for a window wait in _pending. _open_next_batch opens those
 * LOAD_BATCH at a time, each batch once the previous one is exposed or LOAD_WAIT_MS has passed.
 * _show_pending decides whether windows still to open appear shown or hidden. Loading, import, the
 * hide and show commands and changes seen by StoreWatch all edit these three collections together.
 */
#include "app/note_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "database/database.h"
#include "logging_config.h"
#include "platform/product_name.h"
#include "services/placement.h"
#include "services/settings.h"
#include "services/store_watch.h"
#include "widgets/sticky_note.h"
#include "widgets/translucency.h"

namespace {

const ModuleLogger logger{"app.note_manager"};
// Uses the geometry saved in the note's record, not the window's live geometry.
QRect record_rect(const Note& note) {
    return QRect(note.x, note.y, note.width, note.height);
}

}  // namespace

// Russian plural forms by the last one or two digits: 1, 21 and 101 take the first form but 11
// does not. 2–4 and 22–24 take the second form, but 12–14 do not. Everything else, 0, 5–20 and 25,
// takes the third. Negative counts use their absolute value.
QString plural_notes(qint64 count) {
    const qint64 n = count < 0 ? -count : count;
    if (n % 10 == 1 && n % 100 != 11) return QStringLiteral("заметка");
    if (n % 10 >= 2 && n % 10 <= 4 && !(n % 100 >= 12 && n % 100 <= 14)) {
        return QStringLiteral("заметки");
    }
    return QStringLiteral("заметок");
}

QString notes_count_label(qint64 count) {
    return QStringLiteral(PINVORA_NAME " — %1 %2").arg(count).arg(plural_notes(count));
}

// An id with no window gives nullptr, including ids still in _pending or _unopened.
StickyNote* NoteWindows::value(qint64 id) const {
    return _by_id.value(id, nullptr);
}

// Kept in ascending id order, also when a stored note opens after a newer note was created.
void NoteWindows::insert(qint64 id, StickyNote* window) {
    // Removing first lets a second insert of the same id replace the old entry instead of adding a
    // duplicate.
    remove(id);
    // upper_bound keeps the order: with ids {3, 7, 9}, inserting 5 puts both the id and the window
    // at index 1.
    const auto at = std::upper_bound(_ids.begin(), _ids.end(), id);
    _windows.insert(_windows.begin() + (at - _ids.begin()), window);
    _ids.insert(at, id);
    _by_id.insert(id, window);
}

// _ids and _windows are parallel vectors, so the window's index gives the id to erase. An unknown
// id changes nothing.
void NoteWindows::remove(qint64 id) {
    StickyNote* window = _by_id.take(id);
    if (window == nullptr) return;
    const auto at = std::find(_windows.begin(), _windows.end(), window);
    _ids.erase(_ids.begin() + (at - _windows.begin()));
    _windows.erase(at);
}

// With no shared settings passed, the manager creates its own and keeps it alive in _own_settings.
NoteManager::NoteManager(Database& store, QObject* parent, Settings* shared_settings)
    : QObject(parent),
      _database(store),
      _settings(shared_settings),
      _save_status(store),
      _translucency(new TranslucencyWatch(this)),
      _store_watch(new StoreWatch(store, this)) {
    if (_settings == nullptr) {
        _own_settings = std::make_unique<Settings>();
        _settings = _own_settings.get();
    }
    for (QScreen* screen : QGuiApplication::screens()) _watch_screen(screen);
    // Deferred, so the check sees the screen list after the change has settled. A screen that
    // comes back may take back the notes that were moved off it.
    const auto recheck_later = [this] {
        QTimer::singleShot(0, this, &NoteManager::_recheck_visible_notes);
    };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, recheck_later](QScreen* screen) {
        _watch_screen(screen);
        recheck_later();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, recheck_later);
    // Every open window follows the translucency switch. Windows opened later get the current
    // value in _open_window.
    connect(_translucency, &TranslucencyWatch::changed, this, [this](bool available) {
        for (StickyNote* window : _windows.list()) window->set_translucent(available);
    });
    // Any change StoreWatch sees from outside this program brings every window and queue back in
    // line with the database.
    connect(_store_watch, &StoreWatch::changed_outside, this, &NoteManager::_follow_store);
    // Single-shot, so each batch decides for itself whether and when the next one runs.
    _next_batch.setSingleShot(true);
    connect(&_next_batch, &QTimer::timeout, this, &NoteManager::_open_next_batch);
}

// The note windows are top-level windows without a parent: the manager owns them.
NoteManager::~NoteManager() {
    qDeleteAll(_windows.list());
}

void NoteManager::_watch_screen(QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this, &NoteManager::_recheck_visible_notes);
}

void NoteManager::_recheck_visible_notes() {
    for (StickyNote* window : _windows.list()) window->screens_changed();
}

// Returns the number of stored notes, opened or not. It replaces both queues, so it is meant to
// run once, before any window exists.
std::size_t NoteManager::load_all() {
    std::vector<Note> notes = _database.get_all_notes();
    // The newest open, in id order, so the newest lie on top.
    const auto shown = static_cast<std::ptrdiff_t>(std::min(notes.size(), _opened_at_once_limit));
    const auto first_shown = notes.end() - shown;
    _unopened.clear();
    for (auto note = notes.begin(); note != first_shown; ++note) {
        _unopened.push_back(note->id.value_or(-1));
    }
    _pending.assign(std::make_move_iterator(first_shown), std::make_move_iterator(notes.end()));
    _show_pending = true;
    // With nothing to open, notes_opened is still emitted, so anyone waiting for the start to
    // finish is not left waiting.
    if (_pending.empty()) {
        Q_EMIT notes_opened();
    } else {
        _open_next_batch();
    }
    return notes.size();
}

// Counts every note the manager knows of, whether it has a window, waits in _pending or waits in
// _unopened.
std::size_t NoteManager::stored_count() const {
    return _windows.size() + _pending.size() + _unopened.size();
}

void NoteManager::_open_unopened() {
    const std::size_t opened = _windows.size() + _pending.size();
    // Room is what the limit leaves after open and queued windows. For example, a limit of 100
    // with 90 windows and 5 pending leaves 5, and the 5 highest unopened ids move to the queue.
    const std::size_t room = opened < _opened_at_once_limit ? _opened_at_once_limit - opened : 0;
    if (_unopened.empty() || room == 0) return;
    // The ids are in ascending order: the newest are at the end.
    const auto first =
        _unopened.end() - static_cast<std::ptrdiff_t>(std::min(room, _unopened.size()));
    const std::vector<qint64> newest(first, _unopened.end());
    _unopened.erase(first, _unopened.end());
    _queue_windows(newest);
}

// Returns how many of `ids` are left without a window because the limit is reached. Setting
// _show_pending makes the windows that do open appear on screen.
std::size_t NoteManager::_open_later(const std::vector<qint64>& ids) {
    // New ids are above every known one, so the list stays ascending.
    _unopened.insert(_unopened.end(), ids.begin(), ids.end());
    _show_pending = true;
    _open_unopened();
    // binary_search needs _unopened in ascending order, which appending newer ids keeps.
    return std::size_t(std::count_if(ids.begin(), ids.end(), [this](qint64 id) {
        return std::binary_search(_unopened.begin(), _unopened.end(), id);
    }));
}

void NoteManager::_queue_windows(const std::vector<qint64>& ids) {
    // When a batch chain is already running it will reach the new rows. A new chain starts only
    // when the queue was empty.
    const bool idle = _pending.empty();
    // Each id in `ids` comes from the ascending _unopened list, so `ids` is sorted too, as the
    // binary search needs.
    for (Note& note : _database.get_all_notes()) {
        if (std::binary_search(ids.begin(), ids.end(), note.id.value_or(-1))) {
            _pending.push_back(std::move(note));
        }
    }
    if (idle && !_pending.empty()) _open_next_batch();
}

void NoteManager::_raise_first_unopened() {
    // The tray's click lands here directly: a store that cannot be read is logged, not thrown.
    run_logged(*logger, "Failed to open a note", [this] {
        // The oldest unopened note is tried first. window_for opens it and removes its id from
        // _unopened.
        while (!_unopened.empty()) {
            if (StickyNote* window = window_for(_unopened.front())) {
                _raise_window(window);
                return;
            }
            // Another program deleted it meanwhile.
            _unopened.erase(_unopened.begin());
        }
    });
}

// True when every window of the last batch is gone, hidden, without a native window yet, or
// exposed. An empty batch counts as shown.
bool NoteManager::_last_batch_shown() const {
    return std::all_of(
        _last_batch.begin(), _last_batch.end(), [](const QPointer<StickyNote>& window) {
            return window.isNull() || !window->isVisible() || window->windowHandle() == nullptr ||
                   window->windowHandle()->isExposed();
        });
}

bool NoteManager::eventFilter(QObject* watched, QEvent* event) {
    // Any watched window's expose may complete the batch. The timer then lets the next batch open
    // on the next turn of the event loop. The event is never swallowed.
    if (event->type() == QEvent::Expose && _last_batch_shown()) _next_batch.start(0);
    return QObject::eventFilter(watched, event);
}

// Filters go on the native QWindow handles, where Expose events arrive. Windows without a handle
// are skipped.
void NoteManager::_watch_last_batch(bool watch) {
    for (const QPointer<StickyNote>& window : _last_batch) {
        QWindow* handle = window.isNull() ? nullptr : window->windowHandle();
        if (handle == nullptr) continue;
        if (watch) {
            handle->installEventFilter(this);
        } else {
            handle->removeEventFilter(this);
        }
    }
}

void NoteManager::_open_next_batch() {
    if (_pending.empty()) return;
    // The first batch opens at once, because the elapsed timer starts invalid. A later batch waits
    // for the previous one to be exposed, but never longer than LOAD_WAIT_MS from when that batch
    // opened. An early call only restarts the timer for the time that is left.
    if (!_last_batch_shown() && _since_last_batch.isValid()) {
        const qint64 left = LOAD_WAIT_MS - _since_last_batch.elapsed();
        if (left > 0) {
            _next_batch.start(static_cast<int>(left));
            return;
        }
    }
    _watch_last_batch(false);
    _last_batch.clear();
    std::size_t opened = 0;
    // Rows leave _pending in queue order, so a load opens its notes from the oldest shown to the
    // newest, and the newest end on top.
    while (opened < LOAD_BATCH && !_pending.empty()) {
        const Note note = std::move(_pending.front());
        _pending.pop_front();
        _last_batch << _open_window(note, _show_pending);
        ++opened;
    }
    _since_last_batch.start();
    if (opened > 0) Q_EMIT notes_changed();
    if (_pending.empty()) {
        logger->info("Stored notes opened: {} windows", _windows.size());
        Q_EMIT notes_opened();
        return;
    }
    _watch_last_batch(true);
    // Fires at once, but the check at the top holds the next batch until this one is exposed or
    // the wait runs out. An Expose event can restart the timer sooner.
    _next_batch.start(0);
}

// Every window shares the manager's save status and settings. The window is registered before it
// is shown, so its id can already be found while it appears.
StickyNote* NoteManager::_open_window(const Note& note, bool show) {
    auto* window = new StickyNote(note, _save_status, _settings);
    connect(window, &StickyNote::missing_from_store, this, &NoteManager::_store_again);
    if (const std::optional<markup::Excess> excess = window->markup_excess()) {
        logger->warn("Note {} is shown as plain text: its markup has more than {} {}",
                     note.id.value_or(-1), excess->limit, markup::counted(excess->kind));
        Q_EMIT note_shown_as_text();
    }
    window->set_translucent(_translucency->available());
    connect(window, &StickyNote::delete_requested, this, &NoteManager::delete_window);
    // The note's own "+" button: a failure is logged, never left to the event loop.
    connect(window, &StickyNote::new_note_requested, this,
            [this] { run_logged(*logger, "Failed to create note", [this] { create_note(); }); });
    _windows.insert(note.id.value_or(-1), window);
    if (show) window->show();
    return window;
}

// Only visible windows take up space when a free place is chosen for a new or imported note.
QList<QRect> NoteManager::_visible_rects() const {
    QList<QRect> occupied;
    for (StickyNote* window : _windows.list()) {
        if (window->isVisible()) occupied << record_rect(window->record());
    }
    return occupied;
}

QPoint NoteManager::_free_position(const QList<QRect>& occupied, int width, int height) const {
    QScreen* screen = screen_at_or_primary(QCursor::pos());
    // Without any screen, a fixed rectangle stands in for the available area.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    return cascade_position(occupied, width, height, area);
}

// Throws when the database fails or the new row cannot be read back. The window is built from the
// row as it was stored, with its id, not from the defaults.
StickyNote* NoteManager::create_note() {
    Note fields = _settings->note_defaults().new_note();
    const QPoint place = _free_position(_visible_rects(), fields.width, fields.height);
    fields.x = place.x();
    fields.y = place.y();
    const qint64 id = _database.create_note(fields);
    const std::optional<Note> note = _database.get_note(id);
    if (!note) throw std::runtime_error("created note " + std::to_string(id) + " is missing");
    StickyNote* window = _open_window(*note, true);
    _raise_window(window);
    Q_EMIT notes_changed();
    return window;
}

// An imported place is kept only if the record has one and enough of it, by MIN_VISIBLE_HEIGHT,
// falls inside some screen's available area.
bool NoteManager::_position_visible(const ImportedNote& record) {
    if (!record.has_place) return false;
    const Note& note = record.note;
    const QRect wanted(note.x, note.y, note.width, note.height);
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&wanted](const QScreen* screen) {
        return shows_enough_in(wanted, screen->availableGeometry(), MIN_VISIBLE_HEIGHT);
    });
}

// Records from index `first_apart` on will get windows, so each of their rectangles joins
// `occupied`, and the later ones are placed clear of them too. Earlier records only avoid what is
// visible now.
std::vector<qint64> NoteManager::_store_imported(const std::vector<ImportedNote>& records,
                                                 std::size_t first_apart) {
    QList<QRect> occupied = _visible_rects();
    std::vector<Note> rows;
    rows.reserve(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
        const ImportedNote& record = records[index];
        Note fields = record.note;
        if (!_position_visible(record)) {
            const QPoint place = _free_position(occupied, fields.width, fields.height);
            fields.x = place.x();
            fields.y = place.y();
        }
        if (index >= first_apart) occupied << record_rect(fields);
        rows.push_back(std::move(fields));
    }
    try {
        // A row that fails is logged through the callback. If the whole call throws, it is logged
        // too and the import counts as storing nothing.
        return _database.create_notes(rows, [](const std::exception& error) {
            log_exception(*logger, "Failed to import note from file", error);
        });
    } catch (const std::exception& error) {
        log_exception(*logger, "Failed to import note from file", error);
        return {};
    }
}

ImportOutcome NoteManager::import_notes(const std::vector<ImportedNote>& records) {
    // The newest notes get windows: they are placed clear of each other too; the rest only clear
    // of what is on the screen, as they are not on it.
    const std::size_t opened = _windows.size() + _pending.size();
    const std::size_t room = opened < _opened_at_once_limit ? _opened_at_once_limit - opened : 0;
    const std::size_t shown = std::min(room, records.size());
    // Only the last `shown` records, the ones that will get windows, are placed apart. With room
    // for 10 and 25 records, records 15–24 avoid each other.
    std::vector<qint64> ids = _store_imported(records, records.size() - shown);
    logger->info("Imported {} notes", ids.size());
    // An empty outcome reports zero stored, which the import command turns into its "nothing
    // added" warning.
    if (ids.empty()) return {};
    const std::size_t without_window = _open_later(ids);
    Q_EMIT notes_changed();
    return {ids.size(), without_window};
}

// The row is deleted first. If that fails, the window stays open and registered, so the note is
// not lost from view.
void NoteManager::delete_window(StickyNote* window) {
    const qint64 id = window->record().id.value_or(-1);
    try {
        _database.delete_note(id);
    } catch (const std::exception& error) {
        log_exception(*logger, "Failed to delete note id=" + std::to_string(id) + " from database",
                      error);
        return;
    }
    _forget_window(window);
    Q_EMIT notes_changed();
}

// deleteLater rather than delete: delete_window is reached from the window's own delete_requested
// signal, so the window must outlive that emission.
void NoteManager::_forget_window(StickyNote* window) {
    const qint64 id = window->record().id.value_or(-1);
    _windows.remove(id);
    _save_status.forget(id);
    // Nothing of a note that is gone is written again.
    window->close_saved();
    window->deleteLater();
}

// A closed database is left alone silently. Any other read failure is logged and nothing changes
// until the next outside change.
void NoteManager::_follow_store() {
    std::vector<Note> stored;
    try {
        stored = _database.get_all_notes();
    } catch (const DatabaseClosedError&) {
        return;
    } catch (const std::exception& error) {
        log_exception(*logger, "Failed to read the notes another program changed", error);
        return;
    }
    // The pointers point into `stored`, which lives until the end of the method.
    QHash<qint64, const Note*> rows;
    for (const Note& row : stored) rows.insert(row.id.value_or(-1), &row);
    bool changed = false;
    // A copy, because _forget_window and _store_again change _windows inside the loop.
    const std::vector<StickyNote*> snapshot = _windows.list();
    for (StickyNote* window : snapshot) {
        if (const Note* row = rows.value(window->record().id.value_or(-1))) {
            window->follow_store(*row);
            continue;
        }
        changed = true;
        // A note deleted outside while it holds unsaved edits is written back as a new row instead
        // of being closed and losing them.
        if (window->unsaved()) {
            _store_again(window);
        } else {
            logger->info("Note {} was deleted by another program",
                         window->record().id.value_or(-1));
            _forget_window(window);
        }
    }
    const auto gone = [&rows](qint64 id) { return !rows.contains(id); };
    changed |= std::erase_if(_pending, [&gone](const Note& note) { return gone(*note.id); }) > 0;
    // Rows still queued are replaced by their current versions, so a window opened later shows the
    // outside edit. Every remaining id is present, because the gone ones were erased just above.
    for (Note& waiting : _pending) waiting = *rows.value(*waiting.id);
    changed |= std::erase_if(_unopened, gone) > 0;
    QSet<qint64> known;
    for (StickyNote* window : _windows.list()) known.insert(window->record().id.value_or(-1));
    for (const Note& waiting : _pending) known.insert(*waiting.id);
    known.unite(QSet<qint64>(_unopened.begin(), _unopened.end()));
    std::vector<qint64> added;
    // A row stored again above already has its window under its new id, so it is known and is not
    // queued a second time.
    for (const Note& row : stored) {
        if (!known.contains(*row.id)) added.push_back(*row.id);
    }
    if (!added.empty()) {
        logger->info("Another program added {} notes", added.size());
        _open_later(added);
        changed = true;
    }
    if (changed) Q_EMIT notes_changed();
}

// The new row is built from the window's current content. On success, the window is re-keyed under
// the new id in both _windows and the save status.
void NoteManager::_store_again(StickyNote* window) {
    const qint64 old_id = window->record().id.value_or(-1);
    qint64 id = 0;
    try {
        id = _database.create_note(window->current_record());
    } catch (const std::exception& error) {
        // The window keeps its changes and tries again at its next write.
        log_exception(*logger, "Failed to store again note id=" + std::to_string(old_id), error);
        return;
    }
    _windows.remove(old_id);
    _save_status.forget(old_id);
    window->stored_as(id);
    _windows.insert(id, window);
    logger->warn(
        "Note {} was deleted by another program while it held unsaved changes: stored "
        "again as note {}",
        old_id, id);
    Q_EMIT note_stored_again();
}

// Opens a window on demand even beyond the limit. The id is also taken out of _pending and
// _unopened, so the batch chain never opens it a second time. Database errors are left to the
// caller.
StickyNote* NoteManager::window_for(qint64 id) {
    if (StickyNote* window = _windows.value(id)) return window;
    const std::optional<Note> note = _database.get_note(id);
    if (!note) return nullptr;
    // A note still waiting for its window opens now, and once.
    std::erase_if(_pending, [id](const Note& waiting) { return waiting.id == id; });
    const auto unopened = std::lower_bound(_unopened.begin(), _unopened.end(), id);
    if (unopened != _unopened.end() && *unopened == id) _unopened.erase(unopened);
    return _open_window(*note, true);
}

bool NoteManager::any_visible() const {
    const auto& all = _windows.list();
    return std::any_of(all.begin(), all.end(),
                       [](StickyNote* window) { return window->isVisible(); });
}

// The ids of the visible windows, as recorded for a later "show all".
QList<qint64> NoteManager::_visible_ids() const {
    QList<qint64> ids;
    for (StickyNote* window : _windows.list()) {
        if (window->isVisible()) ids << window->record().id.value_or(-1);
    }
    return ids;
}

void NoteManager::_raise_window(StickyNote* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

void NoteManager::show_one() {
    // Batches still opening after this stay hidden, so they do not undo the single note shown
    // here.
    _show_pending = false;
    const std::vector<StickyNote*>& all = _windows.list();
    if (all.empty()) {
        _raise_first_unopened();
        return;
    }
    std::vector<StickyNote*> visible;
    std::copy_if(all.begin(), all.end(), std::back_inserter(visible),
                 [](StickyNote* window) { return window->isVisible(); });
    // Cases in id order: nothing visible raises the oldest, several visible keep only the first, a
    // single window toggles off, and otherwise the next window takes the place of the visible one,
    // wrapping around. With windows 2, 5 and 9 and only 9 visible, 9 hides and 2 comes up.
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
    // Every note is saved before anything is hidden.
    for (StickyNote* window : _windows.list()) window->save_note();
    // Added to what an earlier "hide all" hid: a note that showed up in between does not make
    // "show all" forget the others.
    _visible_before_hide += _visible_ids();
    // Notes still to open come back with the others at the next "show all".
    if (_show_pending) {
        // Pending rows are recorded by id. If they open later, they become targets of the next
        // "show all"; while still queued, they open shown anyway because show_all turns
        // _show_pending back on.
        for (const Note& note : _pending) _visible_before_hide << note.id.value_or(-1);
    }
    _show_pending = false;
    for (StickyNote* window : _windows.list()) window->hide();
}

// Brings back what the last "hide all" hid, as far as those windows still exist. With nothing
// recorded, or all of it gone, it shows every window and opens unopened notes as far as the limit
// allows. Only in that case it returns how many notes still have no window.
std::size_t NoteManager::show_all() {
    QList<StickyNote*> targets;
    for (qint64 id : std::as_const(_visible_before_hide)) {
        if (StickyNote* window = _windows.value(id)) targets << window;
    }
    _visible_before_hide.clear();
    _show_pending = true;
    const bool everything = targets.isEmpty();
    if (everything) targets = QList<StickyNote*>(_windows.list().begin(), _windows.list().end());
    for (StickyNote* window : targets) {
        window->show();
        window->raise();
    }
    if (everything) _open_unopened();
    if (!targets.isEmpty()) targets.first()->activateWindow();
    return everything ? _unopened.size() : 0;
}

// Clearing the queue first stops any further windows from opening while the rest are closed. Each
// window is closed through close_saved, iterating over a copy of the list.
void NoteManager::close_all() {
    _pending.clear();
    const std::vector<StickyNote*> snapshot = _windows.list();
    for (StickyNote* window : snapshot) window->close_saved();
}
