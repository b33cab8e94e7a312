#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "models/note.h"

class Database;

// Gives the notes a search runs over, each time it is asked.
using NotesProvider = std::function<std::vector<Note>()>;

// The plain text of each note, worked out again only when the note's content changed. Turning
// HTML into plain text is by far the dearest step of a search, and a keystroke changes no note.
class PlainTextCache {
public:
    QString plain_text(const Note& note);
    // Forgets every note that is not among `notes`, so deleted notes do not pile up.
    void retain(const std::vector<Note>& notes);

private:
    struct Entry {
        QString content;
        QString text;
    };
    QHash<qint64, Entry> _entries;
};

// The notes as the database holds them now, read again only after the database committed a
// write: between two writes every reading gives the same rows.
class StoredNotes {
public:
    explicit StoredNotes(Database& database);
    const std::vector<Note>& notes();

private:
    Database& _database;
    std::optional<quint64> _read_at_write_count;
    std::vector<Note> _notes;
};

// A provider over the stored notes for the search window.
NotesProvider stored_notes_provider(Database& database);
