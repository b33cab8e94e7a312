#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "database/change_log.h"
#include "services/search.h"

class Database;

// The plain text of every stored note, kept in step with the store so that a search never
// answers differently from reading it. Only what changed is read again: the rows this program
// wrote since the last look (a move or a resize reads one row and keeps its text), and, when
// another connection committed (the engine's data version), every row, keeping the texts of
// contents that did not change. A closed store answers nothing.
class StoredTexts {
public:
    explicit StoredTexts(Database& database);
    // Waits for a preparation still running, telling it to stop first.
    ~StoredTexts();
    StoredTexts(const StoredTexts&) = delete;
    StoredTexts& operator=(const StoredTexts&) = delete;

    // Reads and converts every note on a thread of its own, so that the first search finds the
    // work done; the interface thread goes on meanwhile. `done` is called on that thread when
    // the work is done (also when it failed).
    void prepare(std::function<void()> done = {});
    // The notes as stored now, in ascending id order. Throws the store's error, such as
    // DatabaseClosedError.
    const std::vector<NoteText>& texts();

private:
    struct Stored {
        qint64 id = 0;
        QString content;
        QString text;
    };

    void follow_store();
    void adopt_preparation();
    void reload();
    void reread(qint64 id);
    void install(std::vector<Stored> stored);
    void forget();

    Database& _database;
    std::vector<NoteText> _texts;
    std::vector<QString> _contents;  // the stored content of each of _texts
    // Where the store stood when the texts were read.
    std::optional<StoreMark> _read_at;
    StoreMark _prepared_at;
    std::atomic<bool> _stop{false};
    std::future<std::vector<Stored>> _preparation;
};

// A provider over the stored notes for the search window.
NotesProvider stored_notes_provider(StoredTexts& texts);
