#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include "app/startup.h"
#include "common/paths.h"
#include "database/database.h"
#include "support/fake_instance_guard.h"
#include "support/log_capture.h"

// Termination signals end the program in order outside Windows; Windows ends a session
// through its messages instead, which the Wine end-to-end test sends.
class TestStartupPosix : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir(data_dir()).removeRecursively(); }

    void a_termination_signal_quits_in_order_with_code_zero() {
        bool closed = false;
        StartupSeams seams;
        seams.make_guard = [&] { return std::make_unique<FakeGuard>(false, &closed); };
        QTimer::singleShot(300, [] { raise(SIGTERM); });
        LogCapture log;
        QCOMPARE(run_application(*qApp, seams), 0);
        QVERIFY(closed);
        QVERIFY(log.has("info", "Termination signal received, quitting"));
        QVERIFY(log.lines_at("ERROR").isEmpty());
        // Opening took a backup and closing one more.
        QVERIFY(QFile::exists(default_db_path() + ".bak.2"));
        Database reopened(default_db_path());
        QCOMPARE(reopened.get_all_notes().size(), size_t(1));
    }

    // Another copy in another session holds the notes' folder: this start ends at once and
    // silently, before it opens the database.
    void a_held_data_folder_ends_the_start_at_once() {
        const std::unique_ptr<platform::FileLock> other = lock_data_folder();
        QCOMPARE(other->state(), platform::FileLock::State::held);
        bool closed = false;
        StartupSeams seams;
        seams.make_guard = [&] { return std::make_unique<FakeGuard>(false, &closed); };
        LogCapture log;
        QCOMPARE(run_application(*qApp, seams), 0);
        QVERIFY(closed);
        QVERIFY(log.has("info", "Pinvora already runs on this data folder"));
        QVERIFY(!QFile::exists(default_db_path()));
    }

    // The session ends the program while the start's failure is shown: the box closes and the
    // program ends with its failure code, instead of waiting for someone to close the box.
    void a_termination_signal_closes_the_failure_box() {
        QDir().mkpath(data_dir());
        QFile blocker(default_db_path());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("no database at all, only text that fills the first page of the file");
        blocker.close();
        bool closed = false;
        StartupSeams seams;
        seams.make_guard = [&] { return std::make_unique<FakeGuard>(false, &closed); };
        bool box_shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            if (QApplication::activeModalWidget() == nullptr || box_shown) return;
            box_shown = true;
            raise(SIGTERM);
        });
        poll.start(50);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run_application(*qApp, seams), 1);
        QVERIFY(box_shown);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(closed);
    }
};

QTEST_MAIN(TestStartupPosix)
#include "test_startup_posix.moc"
