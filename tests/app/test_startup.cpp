#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <system_error>

#include "app/startup.h"
#include "common/paths.h"
#include "database/database.h"
#include "logging_config.h"
#include "support/log_capture.h"
#include "widgets/dialogs.h"

namespace {
QApplication& application() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// A guard that answers as another running instance would, and notes its release.
class FakeGuard final : public InstanceGuard {
public:
    FakeGuard(bool running, bool* closed) : _running(running), _closed(closed) {}
    bool is_running() const override { return _running; }
    void close() override { *_closed = true; }

private:
    bool _running;
    bool* _closed;
};
}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir(data_dir()).removeRecursively(); }

    void a_second_instance_exits_silently() {
        bool closed = false;
        StartupSeams seams;
        seams.make_guard = [&] { return std::make_unique<FakeGuard>(true, &closed); };
        LogCapture log;
        dialogs::DialogScript script;
        QCOMPARE(run_application(application(), seams), 0);
        QVERIFY(closed);
        QVERIFY(script.boxes.isEmpty());
        QVERIFY(log.has("info", "Pinvora already running — second instance exits"));
        QVERIFY(!QFile::exists(default_db_path()));
    }

    void a_mutex_that_cannot_be_made_ends_with_a_box() {
        StartupSeams seams;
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

    void a_damaged_database_ends_with_a_box_and_is_left_alone() {
        QDir().mkpath(data_dir());
        QFile damaged(default_db_path());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        bool closed = false;
        StartupSeams seams;
        seams.make_guard = [&] { return std::make_unique<FakeGuard>(false, &closed); };
        LogCapture log;
        dialogs::DialogScript script;
        QCOMPARE(run_application(application(), seams), 1);
        QVERIFY(closed);
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes[0].text,
                 QString("Не удалось запустить приложение.\nПодробности — в журнале "
                         "logs/pinvora.log."));
        QVERIFY(log.has("error", "Failed to initialize application"));
        QFile kept(default_db_path());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(4096, 'x'));
        QVERIFY(!QFile::exists(default_db_path() + ".bak.1"));
    }

    void a_termination_signal_quits_in_order_with_code_zero() {
        bool closed = false;
        StartupSeams seams;
        seams.make_guard = [&] { return std::make_unique<FakeGuard>(false, &closed); };
        QTimer::singleShot(300, [] { raise(SIGTERM); });
        LogCapture log;
        QCOMPARE(run_application(application(), seams), 0);
        QVERIFY(closed);
        QVERIFY(log.has("info", "Termination signal received, quitting"));
        QVERIFY(log.lines_at("ERROR").isEmpty());
        // Opening took a backup and closing one more.
        QVERIFY(QFile::exists(default_db_path() + ".bak.2"));
        Database reopened(default_db_path());
        QCOMPARE(reopened.get_all_notes().size(), size_t(1));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
