#include "database/backup_rotation.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text.h"
#include "database/failure_text.h"
#include "logging_config.h"

namespace {

const ModuleLogger logger{"database.backup_rotation"};

bool file_exists(const QString& path) {
    return QFileInfo::exists(path);
}

// Whether a backup file can be moved away: another program may hold it open (Windows refuses to
// rename such a file) or the system may refuse every change to it. Tried by moving it aside and
// back, which leaves it as it was.
bool can_be_moved(const QString& path) {
    const std::filesystem::path file = text_util::to_fs_path(path);
    const std::filesystem::path aside = text_util::to_fs_path(path + QStringLiteral(".moving"));
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) return false;
    std::filesystem::rename(aside, file, error);
    if (error)
        throw std::filesystem::filesystem_error("cannot put a backup back", aside, file, error);
    return true;
}

}  // namespace

// The engine reports a busy or locked database by a result code instead of an error: a copy
// that did not reach the end fails.
void copy_database(SQLite::Database& destination, SQLite::Database& source) {
    SQLite::Backup backup(destination, source);
    const int result = backup.executeStep();
    if (result != SQLITE_DONE) {
        throw SQLite::Exception("database copy did not complete", result);
    }
}

BackupRotation::BackupRotation(const QString& database_path) : _database_path(database_path) {}

QString BackupRotation::path(int generation) const {
    return QStringLiteral("%1%2.%3").arg(_database_path, QLatin1String(SUFFIX)).arg(generation);
}

QString BackupRotation::staging_path() const {
    return path(1) + QStringLiteral(".tmp");
}

bool BackupRotation::due() const {
    const std::optional<QDateTime> newest = _newest_time();
    return !newest || newest->secsTo(QDateTime::currentDateTime()) >= INTERVAL_HOURS * 3600;
}

void BackupRotation::take(SQLite::Database& source) {
    try {
        _write_staging_copy(source);
        _newest_slot = _rotate();
        std::filesystem::rename(text_util::to_fs_path(staging_path()),
                                text_util::to_fs_path(path(_newest_slot)));
    } catch (const std::exception& error) {
        log_exception(*logger, "Database backup failed (non-fatal)", error);
        _problem = QStringLiteral("Резервная копия базы заметок не создана: %1.")
                       .arg(describe_storage_failure(error));
        return;
    }
    logger->info("Database backup created: {} ({})", path(_newest_slot),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

// The newest copy is generation 1 unless that slot is passed over: the latest time of all of
// them tells how old the newest copy is.
std::optional<QDateTime> BackupRotation::_newest_time() const {
    std::optional<QDateTime> newest;
    for (int generation = 1; generation <= GENERATIONS; ++generation) {
        const QFileInfo copy(path(generation));
        if (copy.isFile() && (!newest || copy.lastModified() > *newest))
            newest = copy.lastModified();
    }
    return newest;
}

void BackupRotation::_write_staging_copy(SQLite::Database& source) {
    // A leftover of an earlier failed copy may be no database at all; start afresh.
    std::filesystem::remove(text_util::to_fs_path(staging_path()));
    std::string verdict;
    {
        SQLite::Database staging(text_util::to_utf8(staging_path()),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        copy_database(staging, source);
        verdict = staging.execAndGet("PRAGMA quick_check").getString();
    }
    if (verdict == "ok") return;
    std::filesystem::remove(text_util::to_fs_path(staging_path()));
    throw SQLite::Exception("the backup copy is damaged: " + verdict, SQLITE_CORRUPT);
}

// Earlier versions kept one copy as <file>.bak, with the one before as <file>.bak.old.
void BackupRotation::_remove_legacy_backups() {
    const QString legacy_backup = _database_path + QLatin1String(SUFFIX);
    for (const QString& legacy : {legacy_backup, legacy_backup + QStringLiteral(".old")}) {
        if (!file_exists(legacy)) continue;
        if (QFile::remove(legacy)) {
            logger->info("Removed legacy backup {}", legacy);
        } else {
            logger->warn("Failed to remove legacy backup {}", legacy);
        }
    }
}

int BackupRotation::_rotate() {
    _remove_legacy_backups();
    // A slot whose content cannot be moved away (a folder, a file open in another program, one
    // the system keeps unchanged) is passed over: it keeps what it holds, and the generations
    // move around it, so one stuck slot costs one generation and never stops the backups.
    std::vector<int> usable;
    for (int generation = 1; generation <= GENERATIONS; ++generation) {
        const QString slot = path(generation);
        const QFileInfo held(slot);
        if (!held.exists()) {
            usable.push_back(generation);
        } else if (!held.isFile()) {
            _pass_over(generation, QStringLiteral("это не файл"));
        } else if (!can_be_moved(slot)) {
            _pass_over(generation, QStringLiteral("её нельзя заменить"));
        } else {
            usable.push_back(generation);
        }
    }
    if (usable.empty()) throw std::runtime_error("no backup slot can take the new copy");
    // The oldest generation makes room; then each moves one usable slot on.
    if (file_exists(path(usable.back()))) {
        std::filesystem::remove(text_util::to_fs_path(path(usable.back())));
    }
    for (std::size_t index = usable.size() - 1; index-- > 0;) {
        if (!file_exists(path(usable[index]))) continue;
        std::filesystem::rename(text_util::to_fs_path(path(usable[index])),
                                text_util::to_fs_path(path(usable[index + 1])));
    }
    return usable.front();
}

void BackupRotation::_pass_over(int generation, const QString& reason) {
    logger->warn("Backup slot {} is passed over: it cannot be replaced", path(generation));
    _problem = QStringLiteral("Резервная копия %1 не обновляется: %2. Копий хранится меньше.")
                   .arg(QDir::toNativeSeparators(path(generation)), reason);
}
