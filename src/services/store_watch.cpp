#include "services/store_watch.h"

#include <QFileInfo>

#include "database/database.h"
#include "logging_config.h"

namespace {
const ModuleLogger logger{"services.store_watch"};
}  // namespace

StoreWatch::StoreWatch(Database& database, QObject* parent)
    : QObject(parent), _database(database), _data_version(database.data_version()) {
    _settle.setSingleShot(true);
    _settle.setInterval(SETTLE_MS);
    connect(&_settle, &QTimer::timeout, this, &StoreWatch::_look);
    const auto changed = [this] {
        _watch_files();
        // Not started over: a program that keeps writing is still looked at every moment.
        if (!_settle.isActive()) _settle.start();
    };
    connect(&_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    _watcher.addPath(QFileInfo(_database.path()).absolutePath());
    _watch_files();
}

// The engine's log file comes and goes, and a file replaced by another program is a new file:
// each is watched again whenever anything changed.
void StoreWatch::_watch_files() {
    for (const QString& path : {_database.path(), _database.path() + QStringLiteral("-wal")}) {
        if (!_watcher.files().contains(path) && QFileInfo::exists(path)) _watcher.addPath(path);
    }
}

void StoreWatch::_look() {
    try {
        const qint64 now = _database.data_version();
        if (now == _data_version) return;
        _data_version = now;
    } catch (const DatabaseClosedError&) {
        return;
    } catch (const std::exception& error) {
        log_exception(*logger, "Failed to look for changes of the notes", error);
        return;
    }
    logger->info("Another program changed the notes");
    Q_EMIT changed_outside();
}
