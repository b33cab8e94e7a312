/*
 * Wraps a note store so that write failures are tracked per note id. It emits failed() on the
 * first failure of an episode and recovered() once every failing id has been written again or
 * forgotten.
 */
#include "services/save_status.h"

#include "database/database.h"
#include "database/failure_text.h"

SaveStatus::SaveStatus(NoteStore& store, QObject* parent) : QObject(parent), _store(store) {}

void SaveStatus::save_note(const Note& note) {
    const qint64 id = note.id.value_or(-1);
    try {
        _store.save_note(note);
    } catch (const DatabaseClosedError&) {
        throw;
    } catch (const NoteMissingError&) {
        // No fault of the disk: the note is stored anew elsewhere.
        throw;
    } catch (const std::exception& error) {
        // Only the change from an empty set announces; later failures only replace the cause.
        const bool first = _failing.isEmpty();
        _failing.insert(id);
        _cause = describe_storage_failure(error);
        if (first) Q_EMIT failed(_cause);
        throw;
    }
    if (!_failing.isEmpty()) _record_success(id);
}

void SaveStatus::forget(qint64 id) {
    if (!_failing.isEmpty()) _record_success(id);
}

void SaveStatus::_record_success(qint64 id) {
    if (_failing.remove(id) && _failing.isEmpty()) Q_EMIT recovered();
}
