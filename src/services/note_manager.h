#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "models/note.h"

class Database;
class QScreen;
class Settings;
class StickyNote;

inline constexpr int CASCADE_STEP = 28;
inline constexpr int CASCADE_LIMIT = 60;
inline constexpr QPoint CASCADE_START{120, 120};

// The top-left corner for a new note of `width` × `height` in `area`: the first candidate of a
// diagonal cascade that overlaps none of `occupied`, or the last candidate when all do.
QPoint cascade_position(const QList<QRect>& occupied, int width, int height, const QRect& area,
                        QPoint start = CASCADE_START, int step = CASCADE_STEP,
                        int limit = CASCADE_LIMIT);
// Whether two rectangles share a pixel (touching edges do not).
bool rects_overlap(const QRect& a, const QRect& b);
// The Russian word for "note" inflected for `count`.
QString plural_notes(qint64 count);
// The tray's caption of a note count: "Pinvora — 3 заметки".
QString notes_count_label(qint64 count);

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

    void load_all();
    StickyNote* create_note();
    QList<StickyNote*> import_notes(const std::vector<QVariantMap>& records);
    void delete_window(StickyNote* window);
    void show_one();
    void hide_all();
    void show_all();
    void close_all();
    StickyNote* _open_window(const Note& note, bool show);
    QList<qint64> _visible_ids() const;
    QPoint _free_position(int width, int height) const;
    static bool _position_visible(const QVariant& x, const QVariant& y, int width, int height);
    // Puts every visible note back on a screen, for example after a monitor went away.
    void _recheck_visible_notes();

Q_SIGNALS:
    void notes_changed();

private:
    void _watch_screen(QScreen* screen);
    static void _raise_window(StickyNote* window);

    std::unique_ptr<Settings> _own_settings;
    QList<qint64> _visible_before_hide;
};
