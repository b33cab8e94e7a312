/*
 * Keeps a searchable copy of every note as two parallel vectors sorted by id, one of plain texts
 * and one of raw contents. prepare() reads all notes on a background thread, and texts() adopts
 * that result once. After that it catches up with the database by its change marks, rereading only
 * the written ids or reloading everything. The contents are kept so that a write leaving them
 * unchanged reuses the parsed text.
 */
#include "services/search_cache.h"

#include <algorithm>

#include "database/database.h"
#include "logging_config.h"

namespace {

const ModuleLogger logger{"services.search_cache"};

QString content_of(const Note& note) {
    return note.content.isNull() ? QStringLiteral("") : note.content;
}

}  // namespace

StoredTexts::StoredTexts(Database& database) : _database(database) {}

StoredTexts::~StoredTexts() {
    // The future from std::async waits for its task when destroyed; setting the flag first ends
    // the reading loop early, so that wait is short.
    _stop = true;
}

void StoredTexts::prepare(std::function<void()> done) {
    // While a result is waiting to be adopted, calls do nothing. Once texts() has taken it, the
    // future is empty and a new preparation can start.
    if (_preparation.valid()) return;
    // Marked before the reading starts: whatever is written meanwhile is read again later.
    _prepared_at = _database.mark();
    _preparation = std::async(std::launch::async, [this, path = _database.path(), done] {
        // Runs `done` from its destructor, so the callback fires whether the reading finishes,
        // stops early or throws.
        struct Done {
            const std::function<void()>& call;
            ~Done() {
                if (call) call();
            }
        } when_done{done};
        std::vector<Stored> stored;
        for (const Note& note : read_all_notes(path)) {
            if (_stop) break;
            QString content = content_of(note);
            QString text = search::plain_text(content);
            stored.push_back({note.id.value_or(-1), std::move(content), std::move(text)});
        }
        return stored;
    });
}

const std::vector<NoteText>& StoredTexts::texts() {
    try {
        adopt_preparation();
        follow_store();
    } catch (...) {
        // A copy that cannot be checked against the store is never answered from.
        forget();
        throw;
    }
    return _texts;
}

void StoredTexts::adopt_preparation() {
    if (!_preparation.valid()) return;
    try {
        install(_preparation.get());
        // The mark is set only on success: after a failed preparation it stays as it was, and when
        // absent follow_store reloads everything.
        _read_at = _prepared_at;
    } catch (const std::exception& error) {
        log_exception(*logger, "Failed to prepare the notes for searching", error);
    }
}

void StoredTexts::follow_store() {
    // The mark is taken before reading, so a write that lands during this catch-up shows up in the
    // next one.
    const StoreMark now = _database.mark();
    StoreChanges changes;
    if (_read_at) changes = _database.changes_since(*_read_at);
    if (!_read_at || changes.everything()) {
        reload();
    } else {
        // A note written several times appears more than once; sorting and removing duplicates
        // rereads each note once.
        std::vector<qint64>& written = *changes.written;
        std::sort(written.begin(), written.end());
        written.erase(std::unique(written.begin(), written.end()), written.end());
        for (const qint64 id : written) reread(id);
    }
    _read_at = now;
}

void StoredTexts::reload() {
    std::vector<Stored> stored;
    const std::vector<Note> notes = _database.get_all_notes();
    stored.reserve(notes.size());
    // Both lists are in ascending id order: one pass finds the texts that can be kept.
    std::size_t known = 0;
    for (const Note& note : notes) {
        const qint64 id = note.id.value_or(-1);
        while (known < _texts.size() && _texts[known].id < id) ++known;
        QString content = content_of(note);
        const bool same =
            known < _texts.size() && _texts[known].id == id && _contents[known] == content;
        // Unchanged content keeps its parsed text, so a full reload parses only the notes whose
        // content changed.
        QString text = same ? _texts[known].text : search::plain_text(content);
        stored.push_back({id, std::move(content), std::move(text)});
    }
    install(std::move(stored));
}

void StoredTexts::reread(qint64 id) {
    const std::optional<Note> note = _database.get_note(id);
    const auto place =
        std::lower_bound(_texts.begin(), _texts.end(), id,
                         [](const NoteText& text, qint64 key) { return text.id < key; });
    const auto index = static_cast<std::size_t>(place - _texts.begin());
    // The index found in _texts is applied to _contents too, so both vectors must keep the same
    // length and order.
    const bool present = place != _texts.end() && place->id == id;
    if (!note) {
        if (!present) return;
        _texts.erase(place);
        _contents.erase(_contents.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    QString content = content_of(*note);
    if (present) {
        if (_contents[index] == content) return;  // moved or resized: the text stands
        _texts[index].text = search::plain_text(content);
        _contents[index] = std::move(content);
        return;
    }
    _texts.insert(place, {id, search::plain_text(content)});
    _contents.insert(_contents.begin() + static_cast<std::ptrdiff_t>(index), std::move(content));
}

void StoredTexts::install(std::vector<Stored> stored) {
    _texts.clear();
    _contents.clear();
    _texts.reserve(stored.size());
    _contents.reserve(stored.size());
    for (Stored& note : stored) {
        _texts.push_back({note.id, std::move(note.text)});
        _contents.push_back(std::move(note.content));
    }
}

// Dropping the mark makes the next texts() call reload from the database.
void StoredTexts::forget() {
    _texts.clear();
    _contents.clear();
    _read_at.reset();
}

NotesProvider stored_notes_provider(StoredTexts& texts) {
    // The provider holds a reference, so `texts` must outlive every copy of it.
    return [&texts]() -> const std::vector<NoteText>& { return texts.texts(); };
}
