#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace SQLite {
class Database;
}  // namespace SQLite

// Copies the whole of `source` into `destination`, replacing what it held. Throws when the
// copy did not reach the end.
void copy_database(SQLite::Database& destination, SQLite::Database& source);

// The rotating copies beside a database file: <file>.bak.1 (the newest, unless that slot is
// passed over) to <file>.bak.5. A new copy is complete and checked in a staging file before
// any generation moves, so a copy that fails never costs an existing one.
class BackupRotation {
public:
    static constexpr int INTERVAL_HOURS = 6;
    static constexpr int GENERATIONS = 5;
    static constexpr const char* SUFFIX = ".bak";

    explicit BackupRotation(const QString& database_path);

    QString path(int generation) const;
    QString staging_path() const;
    // Whether a start-up copy is due: no copy yet, or the newest is INTERVAL_HOURS old.
    bool due() const;
    // Copies `source` into the newest generation. A failure is logged and kept as problem():
    // backups never stop the notes.
    void take(SQLite::Database& source);
    // Why the last copy could not be taken, or a generation could not be replaced, in words
    // for the user; empty when backups are fine.
    const QString& problem() const { return _problem; }

private:
    std::optional<QDateTime> _newest_time() const;
    void _write_staging_copy(SQLite::Database& source);
    void _remove_legacy_backups();
    // Moves the generations one usable slot on; returns the slot for the new copy.
    int _rotate();
    void _pass_over(int generation, const QString& reason);

    QString _database_path;
    QString _problem;
    // Where the newest copy went: generation 1 unless that slot is passed over.
    int _newest_slot = 1;
};
