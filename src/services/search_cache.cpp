#include "services/search_cache.h"

#include <QSet>
#include <memory>

#include "database/database.h"
#include "services/search.h"

QString PlainTextCache::plain_text(const Note& note) {
    const qint64 id = note.id.value_or(-1);
    const auto found = _entries.constFind(id);
    if (found != _entries.constEnd() && found->content == note.content) return found->text;
    QString text = ::plain_text(note.content);
    _entries.insert(id, {note.content, text});
    return text;
}

void PlainTextCache::retain(const std::vector<Note>& notes) {
    if (static_cast<std::size_t>(_entries.size()) <= notes.size()) return;
    QSet<qint64> ids;
    ids.reserve(static_cast<qsizetype>(notes.size()));
    for (const Note& note : notes) ids.insert(note.id.value_or(-1));
    _entries.removeIf([&ids](const auto& entry) { return !ids.contains(entry.key()); });
}

StoredNotes::StoredNotes(Database& database) : _database(database) {}

const std::vector<Note>& StoredNotes::notes() {
    const quint64 write_count = _database.write_count();
    if (_read_at_write_count != write_count) {
        _notes = _database.get_all_notes();
        _read_at_write_count = write_count;
    }
    return _notes;
}

NotesProvider stored_notes_provider(Database& database) {
    auto stored = std::make_shared<StoredNotes>(database);
    return [stored] { return stored->notes(); };
}
