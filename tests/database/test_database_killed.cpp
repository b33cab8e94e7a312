#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>

#include "database/database.h"

// A save that has returned is on the disk, even when the process is killed right after it
// (SIGKILL here, TerminateProcess on Windows): the child is this program started again.
namespace {
const char* const CHILD_DATABASE = "PINVORA_KILLED_CHILD_DATABASE";

[[noreturn]] void save_and_wait(const QString& path) {
    Database database(path);
    Note note = *database.get_note(database.create_note());
    note.content = "survives a killed process";
    database.save_note(note);
    std::puts("saved");
    std::fflush(stdout);
    for (;;) QThread::sleep(60);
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(CHILD_DATABASE, path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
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
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(CHILD_DATABASE)) {
        save_and_wait(qEnvironmentVariable(CHILD_DATABASE));
    }
    QCoreApplication app(argc, argv);
    TestDatabaseKilled test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_database_killed.moc"
