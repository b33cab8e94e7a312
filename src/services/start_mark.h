#pragma once

#include <QString>

// A file beside the database that stands while a start opens the notes. Found at the next start,
// it tells that the last one ended while opening them (a crash of the rich-text engine on a note
// nobody foresaw), so that this start can open them the safe way instead of crashing again.
class StartMark {
public:
    explicit StartMark(const QString& database_path);

    // Whether the last start left the mark behind.
    bool left_by_last_start() const { return _left; }
    // Puts the mark down; a folder that cannot take it is logged, never a failed start.
    void set();
    // Takes the mark away: the notes are open.
    void clear();

private:
    QString _path;
    bool _left;
};
