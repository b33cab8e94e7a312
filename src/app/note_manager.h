#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <memory>
#include <vector>

#include "models/note.h"
#include "services/save_status.h"
#include "services/transfer.h"

class Database;
class QScreen;
class Settings;
class StickyNote;

// The Russian word for "note" inflected for `count`.
QString plural_notes(qint64 count);
// The tray's caption of a note count: "Pinvora — 3 заметки".
QString notes_count_label(qint64 count);

// An import of more notes than this is stored without opening their windows: more would cover
// every screen many times over, and thousands of windows at once take minutes and gigabytes.
// It is the number of places the cascade tries for new notes.
inline constexpr std::size_t IMPORT_SHOWN_LIMIT = 60;

// The windows of all notes, in the order they were opened (ascending id).
class NoteWindows {
public:
    bool contains(qint64 id) const;
    StickyNote* value(qint64 id) const;
    void insert(qint64 id, StickyNote* window);
    void remove(qint64 id);
    const std::vector<StickyNote*>& list() const { return _windows; }
    std::size_t size() const { return _windows.size(); }
    bool empty() const { return _windows.empty(); }

private:
    std::vector<StickyNote*> _windows;
    QHash<qint64, StickyNote*> _by_id;
};

// Owns every open note window: opens stored notes, creates new ones at a free place, imports,
// deletes (database first), and shows and hides them for the tray's commands.
class NoteManager : public QObject {
    Q_OBJECT

public:
    explicit NoteManager(Database& database, QObject* parent = nullptr,
                         Settings* settings = nullptr);
    ~NoteManager() override;

    Database& database;
    Settings* settings;
    NoteWindows windows;
    // What the windows write through: the database, with the state of failed writes.
    SaveStatus save_status;

    void load_all();
    StickyNote* create_note();
    // Stores the records in one transaction and opens a shown window for each stored note.
    QList<StickyNote*> import_notes(const std::vector<ImportedNote>& records);
    // Stores the records in one transaction without opening windows (search and the next start
    // show them); returns how many were stored.
    std::size_t import_notes_unopened(const std::vector<ImportedNote>& records);
    void delete_window(StickyNote* window);
    void show_one();
    void hide_all();
    void show_all();
    void close_all();
    // The window of a stored note, opened (and shown) when the manager has none yet; null when
    // the store holds no such note.
    StickyNote* window_for(qint64 id);
    bool any_visible() const;

Q_SIGNALS:
    void notes_changed();

private:
    StickyNote* _open_window(const Note& note, bool show);
    QList<qint64> _visible_ids() const;
    QList<QRect> _visible_rects() const;
    QPoint _free_position(const QList<QRect>& occupied, int width, int height) const;
    // The records as rows; those without a visible place get a free one, clear of the records
    // placed before them when `apart`. Returns the ids of the stored rows; none when the batch
    // failed.
    std::vector<qint64> _store_imported(const std::vector<ImportedNote>& records, bool apart);
    static bool _position_visible(const ImportedNote& record);
    // Puts every visible note back on a screen, for example after a monitor went away.
    void _recheck_visible_notes();
    void _watch_screen(QScreen* screen);
    static void _raise_window(StickyNote* window);

    std::unique_ptr<Settings> _own_settings;
    QList<qint64> _visible_before_hide;
};
