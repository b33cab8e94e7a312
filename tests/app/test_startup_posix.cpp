#include <signal.h>

#include <QApplication>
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
};

QTEST_MAIN(TestStartupPosix)
#include "test_startup_posix.moc"
