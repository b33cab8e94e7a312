#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class Database;

// Tells when another program (the sqlite3 tool, a sync tool, a second copy) changed the notes:
// the system reports that the database's files changed, without any timer of ours, and the
// engine's data version tells another connection's commit from this program's own writes.
class StoreWatch : public QObject {
    Q_OBJECT

public:
    // How long after a change of the files the store is looked at: a commit touches them
    // several times, and one look covers them all.
    static constexpr int SETTLE_MS = 100;

    explicit StoreWatch(Database& database, QObject* parent = nullptr);

Q_SIGNALS:
    void changed_outside();

private:
    void _watch_files();
    void _look();

    Database& _database;
    QFileSystemWatcher _watcher;
    QTimer _settle;
    qint64 _data_version = 0;
};
