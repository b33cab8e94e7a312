/*
 * Runs `run_application` with a `StartupSeams` whose `make_guard` is replaced, so each test picks
 * whether another copy is running or whether making the guard fails. LogCapture records the log
 * lines and DialogScript records the message boxes asked for. Each test then checks the exit code,
 * the boxes, the log, and whether the database file was created or changed. `init` removes the
 * data directory first, so a database file can exist only if the start under test wrote it.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <optional>
#include <system_error>

#include "app/startup.h"
#include "common/paths.h"
#include "database/database.h"
#include "logging_config.h"
#include "support/damaged_database.h"
#include "support/fake_instance_guard.h"
#include "support/file_faults.h"
#include "support/log_capture.h"
#include "widgets/dialogs.h"

namespace {
QByteArray read_file(const QString& path) {
    QFile file(path);
    // An unreadable or missing file yields an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QApplication& application() {
    // QTEST_MAIN has already created a QApplication, so the core instance can be cast to one.
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir(data_dir()).removeRecursively(); }

    void a_second_instance_exits_silently() {
        bool closed = false;
        StartupSeams seams;
        // With true, the start takes the path for a copy already running: exit code 0, no box and
        // no database.
        seams.make_guard = [&] { return std::make_unique<FakeGuard>(true, &closed); };
        LogCapture log;
        dialogs::DialogScript script;
        QCOMPARE(run_application(application(), seams), 0);
        QVERIFY(closed);
        QVERIFY(script.boxes.isEmpty());
        QVERIFY(log.has("info", "Pinvora already running — second instance exits"));
        QVERIFY(!QFile::exists(default_db_path()));
    }

    // With no copy running there is nothing to quit: the start ends at once and opens nothing.
    void a_quit_command_without_a_running_copy_starts_nothing() {
        bool closed = false;
        StartupSeams seams;
        // The guard reports that no copy is running, and the quit command then ends the start with
        // code 0 without opening anything.
        seams.make_guard = [&] { return std::make_unique<FakeGuard>(false, &closed); };
        LogCapture log;
        dialogs::DialogScript script;
        QCOMPARE(run_application(application(), seams, platform::Command::quit), 0);
        QVERIFY(closed);
        QVERIFY(script.boxes.isEmpty());
        QVERIFY(log.has("info", "Pinvora is not running — nothing to quit"));
        QVERIFY(!QFile::exists(default_db_path()));
    }

    void a_mutex_that_cannot_be_made_ends_with_a_box() {
        StartupSeams seams;
        // Throwing from `make_guard` stands for the mutex failing: the start returns 1 and shows
        // one critical box.
        seams.make_guard = []() -> std::unique_ptr<InstanceGuard> {
            throw std::system_error(5, std::system_category(), "CreateMutexW failed");
        };
        LogCapture log;
        dialogs::DialogScript script;
        QCOMPARE(run_application(application(), seams), 1);
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(script.boxes[0].title, QString("Pinvora"));
        QCOMPARE(script.boxes[0].text, QString("Не удалось запустить приложение (мьютекс)."));
        QVERIFY(log.has("error", "Failed to create single-instance mutex"));
    }

    void an_unusable_database_ends_with_a_box_and_is_left_alone_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("not a database") << "not a database";
        QTest::newRow("damaged pages") << "damaged pages";
        QTest::newRow("read-only file") << "read-only file";
    }

    void an_unusable_database_ends_with_a_box_and_is_left_alone() {
        QFETCH(QString, fault);
        QDir().mkpath(data_dir());
        if (fault == "not a database") {
            QFile file(default_db_path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' that are not a database.
            file.write(QByteArray(4096, 'x'));
        } else if (fault == "damaged pages") {
            write_damaged_database(default_db_path());
        } else {
            // Opening and closing a sound database makes backups. Removing them lets the last
            // check show that the failed start made none.
            Database(default_db_path()).close();
            QDir(data_dir()).remove(QStringLiteral("notes.db.bak.1"));
            QDir(data_dir()).remove(QStringLiteral("notes.db.bak.2"));
        }
        // A snapshot of the bytes, to show that the start left the file exactly as it was.
        const QByteArray before = read_file(default_db_path());
        // A sound database that the system lets nobody write, not even root.
        std::optional<file_faults::ImmutableFile> read_only;
        if (fault == "read-only file") {
            read_only.emplace(default_db_path());
            // ImmutableFile reports failure without root, and the test is then skipped.
            if (!read_only->set()) QSKIP("making a file read-only with chattr needs root");
        }

        bool closed = false;
        StartupSeams seams;
        seams.make_guard = [&] { return std::make_unique<FakeGuard>(false, &closed); };
        LogCapture log;
        dialogs::DialogScript script;
        // For all three faults the start returns 1, shows one box that points to the log, and
        // leaves the file untouched.
        QCOMPARE(run_application(application(), seams), 1);
        QVERIFY(closed);
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes[0].text,
                 QString("Не удалось запустить приложение.\nПодробности — в журнале "
                         "logs/pinvora.log."));
        QVERIFY(log.has("error", "Failed to initialize application"));
        QCOMPARE(read_file(default_db_path()), before);
        QVERIFY(!QFile::exists(default_db_path() + ".bak.1"));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
