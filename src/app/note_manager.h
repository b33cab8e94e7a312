#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

#include "models/note.h"
#include "services/import_record.h"
#include "services/save_status.h"

class Database;
class QScreen;
class Settings;
class StickyNote;
class StoreWatch;
class TranslucencyWatch;

// The Russian word for "note" inflected for `count`.
QString plural_notes(qint64 count);
// The tray's caption of a note count: "Pinvora — 3 заметки".
QString notes_count_label(qint64 count);

// What an import did: how many notes it stored, and how many of them stayed without a window
// because the windows' limit was reached.
struct ImportOutcome {
    std::size_t stored = 0;
    std::size_t without_window = 0;
};

// The windows of all notes, in the order they were opened (ascending id).
class NoteWindows {
public:
    StickyNote* value(qint64 id) const;
    void insert(qint64 id, StickyNote* window);
    void remove(qint64 id);
    const std::vector<StickyNote*>& list() const { return _windows; }
    std::size_t size() const { return _windows.size(); }
    bool empty() const { return _windows.empty(); }

private:
    std::vector<StickyNote*> _windows;
    std::vector<qint64> _ids;
    QHash<qint64, StickyNote*> _by_id;
};

// Owns every open note window: opens stored notes, creates new ones at a free place, imports,
// deletes (database first), and shows and hides them for the tray's commands. The windows follow
// the store: what another program changes shows, what it deletes closes, what it adds opens.
class NoteManager : public QObject {
    Q_OBJECT

public:
    explicit NoteManager(Database& database, QObject* parent = nullptr,
                         Settings* settings = nullptr);
    ~NoteManager() override;

    const NoteWindows& windows() const { return _windows; }
    // What the windows write through: the database, with the state of failed writes.
    const SaveStatus& save_status() const { return _save_status; }

    // Stored notes open this many windows per turn of the event loop, so that the tray, the
    // hotkeys and quitting answer while thousands of notes open.
    static constexpr std::size_t LOAD_BATCH = 20;
    // The next batch waits until the display has shown the last one (at most this long), so
    // that the display server's queue never holds more than a batch in front of the tray menu.
    // The last window's exposure starts it at once.
    static constexpr int LOAD_WAIT_MS = 1000;
    // More notes than any screen can hold are of no use stacked on the desktop, and a shown
    // note costs about 0.75 MB between the program and the display server: the start and
    // "show all" open windows for the newest notes up to this many in all; the older ones stay
    // in the store without a window, for search and "show one" to open one at a time.
    static constexpr std::size_t MAX_OPENED_AT_ONCE = 1000;
    // A lower limit lets a test or a measurement reach it with a few notes.
    void set_opened_at_once_limit(std::size_t limit) { _opened_at_once_limit = limit; }

    // Opens a shown window for every stored note up to the windows' limit (the newest):
    // the first batch at once, the rest a batch per turn of the event loop; older notes stay
    // without a window. Returns the number of stored notes.
    std::size_t load_all();
    // The stored notes: those with a window, those waiting for one and those left without.
    std::size_t stored_count() const;
    StickyNote* create_note();
    // Stores the records in one transaction and opens their windows as the start opens stored
    // notes: in batches, the newest first, while the windows stay within
    // the windows' limit; the rest wait without a window for search and "show all".
    ImportOutcome import_notes(const std::vector<ImportedNote>& records);
    void delete_window(StickyNote* window);
    void show_one();
    // Hides every note, writing first what a window has not written yet.
    void hide_all();
    // Shows the notes hidden by hide_all, or, without one before, every note, opening windows
    // for the newest notes that have none while the windows stay within
    // the windows' limit. Returns how many stored notes showing every note left without a
    // window (0 when it brought back what hide_all hid).
    std::size_t show_all();
    // Closes every window without writing it again: the caller has just saved them all.
    void close_all();
    // The window of a stored note, opened (and shown) when the manager has none yet; null when
    // the store holds no such note.
    StickyNote* window_for(qint64 id);
    bool any_visible() const;

Q_SIGNALS:
    void notes_changed();
    // Every stored note that the start opens has its window.
    void notes_opened();
    // A note opened with its text only: its markup goes past a limit.
    void note_shown_as_text();
    // Another program deleted a note while its window held unsaved changes: they were stored
    // as a note of their own.
    void note_stored_again();

private:
    StickyNote* _open_window(const Note& note, bool show);
    void _open_next_batch();
    // Hands the newest notes without a window to the batches that open them, as many as
    // the windows' limit leaves room for.
    void _open_unopened();
    // Gives stored notes (ascending ids, all newer than any note the manager knows) windows
    // the way the start does, shown; returns how many stayed without one.
    std::size_t _open_later(const std::vector<qint64>& ids);
    // Hands stored rows of the given ids to the batches that open their windows.
    void _queue_windows(const std::vector<qint64>& ids);
    // After another program changed the store: every window shows what it holds now, windows of
    // notes it deleted close (or are stored again when they hold unsaved changes), notes it
    // added open.
    void _follow_store();
    void _store_again(StickyNote* window);
    void _forget_window(StickyNote* window);
    // When no window is left: opens, shows and activates the oldest note without one.
    void _raise_first_unopened();
    // Whether the display has shown every window of the last batch that was to be shown.
    bool _last_batch_shown() const;
    // The windows of the last batch tell when the display shows them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void _watch_last_batch(bool watch);
    QList<qint64> _visible_ids() const;
    QList<QRect> _visible_rects() const;
    QPoint _free_position(const QList<QRect>& occupied, int width, int height) const;
    // The records as rows; those without a visible place get a free one, clear of the visible
    // notes and, from the record `first_apart` on, of the records placed before them. Returns
    // the ids of the stored rows; none when the batch failed.
    std::vector<qint64> _store_imported(const std::vector<ImportedNote>& records,
                                        std::size_t first_apart);
    static bool _position_visible(const ImportedNote& record);
    // Puts every visible note back on a screen, for example after a monitor went away.
    void _recheck_visible_notes();
    void _watch_screen(QScreen* screen);
    static void _raise_window(StickyNote* window);

    Database& _database;
    Settings* _settings;
    NoteWindows _windows;
    SaveStatus _save_status;
    std::size_t _opened_at_once_limit = MAX_OPENED_AT_ONCE;
    std::unique_ptr<Settings> _own_settings;
    TranslucencyWatch* _translucency;
    StoreWatch* _store_watch;
    QList<qint64> _visible_before_hide;
    // Stored notes whose windows are still to open, and whether they open shown: a user who
    // hides the notes or steps through them while they open keeps the rest hidden.
    std::deque<Note> _pending;
    bool _show_pending = true;
    // Ids of stored notes left without a window, ascending.
    std::vector<qint64> _unopened;
    QList<QPointer<StickyNote>> _last_batch;
    QElapsedTimer _since_last_batch;
    QTimer _next_batch;
};
