#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "database/backup_rotation.h"
#include "database/change_log.h"
#include "database/note_store.h"
#include "models/note.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// Raised by every operation of a closed store.
class DatabaseClosedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A note to be written is no longer stored: another program deleted it.
class NoteMissingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The default database file: AppData/Local/Pinvora/notes.db in the home folder, worked out
// once per run.
const QString& default_db_path();

// Every note of the database at `path`, read through a read-only connection of its own: for a
// reader on another thread, which must not wait for the store's lock.
std::vector<Note> read_all_notes(const QString& path);

// The only keeper of the notes: one SQLite file, one long-lived connection, one lock.
class Database : public NoteStore {
public:
    // Opens (creating the folder and the file when needed), brings the table up to date and
    // takes the start-up backup when one is due. Throws the failing step's error.
    explicit Database(const QString& path = default_db_path());
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return _path; }

    // Inserts a row holding the record's ten fields (its id is not used). Returns the new id.
    qint64 create_note(const Note& note = {});
    // Inserts every record in one transaction, so that a failure or a crash leaves either all of
    // them or none. A record that a rule of the table refuses (a constraint) is left out and
    // handed to `refused` with the engine's error; any other failure undoes the whole batch and
    // passes on. Returns the new ids of the stored records, in order.
    std::vector<qint64> create_notes(
        const std::vector<Note>& notes,
        const std::function<void(const std::exception&)>& refused = nullptr);
    // Writes the record into its row. Throws NoteMissingError when there is no such row: a write
    // that changed nothing is no success.
    void save_note(const Note& note) override;
    std::optional<Note> get_note(qint64 id);
    std::vector<Note> get_all_notes();
    void delete_note(qint64 id);
    // Copies the whole live database into `destination`, replacing what it held.
    void backup_to(SQLite::Database& destination);
    // Final backup, then the end of the connection. Idempotent.
    void close();

    // Grows with every note written (created, saved, deleted).
    quint64 write_count();
    // Where the store stands now, and what changed since an earlier mark: the one way readers
    // (the search's copy, the windows) learn of every write, this store's and other programs'.
    StoreMark mark();
    StoreChanges changes_since(const StoreMark& mark);
    // The engine's counter of commits by other connections (another process, the sqlite3 tool):
    // it changes whenever one of them changed the file, never for this store's own writes.
    qint64 data_version();

    // Backups beside the database file.
    QString backup_path(int generation) const { return _backups.path(generation); }
    QString staging_path() const { return _backups.staging_path(); }
    // Why the last automatic backup could not be taken, or a generation could not be replaced,
    // in words for the user; empty when backups are fine.
    QString backup_problem() const { return _backups.problem(); }

    // Whether `path` names the database file or the engine's log or shared-memory file beside it,
    // however it is spelled (links included): a file that must never be written over.
    bool owns_file(const QString& path) const;

private:
    void _initialise_table();
    void _check_writable();
    void _check_integrity();
    // A copy of the whole database when one is due at start-up, or always with `force`.
    void _maybe_backup(bool force = false);
    void _release_connection();
    SQLite::Database& _open_connection();
    qint64 _data_version_locked();

    QString _path;
    std::mutex _lock;
    std::unique_ptr<SQLite::Database> _connection;
    std::unique_ptr<SQLite::Statement> _save_update;  // of _connection, made at the first save
    ChangeLog _changes;
    BackupRotation _backups;
};
