#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <vector>

#include "database/database.h"

// A save that has returned is on the disk, even when the process is killed right after it
// (SIGKILL here, TerminateProcess on Windows): the child is this program started again.
namespace {
const char* const CHILD_DATABASE = "PINVORA_KILLED_CHILD_DATABASE";
const char* const CHILD_BATCHES = "PINVORA_KILLED_CHILD_BATCHES";
constexpr int BATCH_SIZE = 20000;

[[noreturn]] void save_and_wait(const QString& path) {
    Database database(path);
    Note note = *database.get_note(database.create_note());
    note.content = "survives a killed process";
    database.save_note(note);
    std::puts("saved");
    std::fflush(stdout);
    for (;;) QThread::sleep(60);
}
// Stores batches of notes one after the other until it is killed, telling after the first.
[[noreturn]] void store_batches(const QString& path) {
    Database database(path);
    std::vector<Note> batch(BATCH_SIZE);
    for (int round = 0;; ++round) {
        for (Note& note : batch) note.content = QStringLiteral("batch %1").arg(round);
        database.create_notes(batch);
        if (round == 0) {
            std::puts("stored");
            std::fflush(stdout);
        }
    }
}

// This test program started again in the role that `variable` names.
void start_child(QProcess& child, const char* variable, const QString& path) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, path);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
}
}  // namespace

class TestDatabaseKilled : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void save_that_returned_survives_a_killed_process() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath("notes.db");
        QProcess child;
        start_child(child, CHILD_DATABASE, path);
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("saved"));
        child.kill();
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        Database database(path);
        const auto notes = database.get_all_notes();
        QCOMPARE(notes.size(), size_t(1));
        QCOMPARE(notes[0].content, QString("survives a killed process"));
    }

    // Killed while it stores a batch, the process leaves every batch whole or not at all.
    void a_killed_batch_leaves_whole_batches_only() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath("notes.db");
        QProcess child;
        start_child(child, CHILD_BATCHES, path);
        QVERIFY(child.waitForReadyRead(20000));
        QThread::msleep(150);
        child.kill();
        QVERIFY(child.waitForFinished(20000));

        Database database(path);
        QMap<QString, int> per_batch;
        for (const Note& note : database.get_all_notes()) ++per_batch[note.content];
        QVERIFY(!per_batch.isEmpty());
        for (auto batch = per_batch.cbegin(); batch != per_batch.cend(); ++batch)
            QVERIFY2(batch.value() == BATCH_SIZE,
                     qPrintable(QString("%1: %2 notes").arg(batch.key()).arg(batch.value())));
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(CHILD_DATABASE)) {
        save_and_wait(qEnvironmentVariable(CHILD_DATABASE));
    }
    if (qEnvironmentVariableIsSet(CHILD_BATCHES))
        store_batches(qEnvironmentVariable(CHILD_BATCHES));
    QCoreApplication app(argc, argv);
    TestDatabaseKilled test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_database_killed.moc"
