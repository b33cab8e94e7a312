/*
 * Tests the logging setup in two roles of one program. When CHILD_MODE is set, main only sets up
 * logging, writes one info record and exits 0; otherwise it runs the test slots in declaration
 * order. The first slot must run before this process opens the log, since it blocks the log folder
 * and starts the child to see setup warn and go on. The rest check the record format, level
 * filtering, repeated setup, logged exceptions and rotation.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "common/paths.h"
#include "logging_config.h"

namespace {
// Only whether this variable is set matters; main switches to the child branch on it.
const char* const CHILD_MODE = "PINVORA_LOGGING_CHILD";

QStringList log_lines(const QString& path) {
    QFile file(path);
    // A missing or unopenable log gives an empty list, so counts compare against zero instead of
    // failing here.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Lines end in "\r\n" on Windows.
    return QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
}
}  // namespace

class TestLoggingConfig : public QObject {
    Q_OBJECT

    QString log_path() const { return logs_dir() + "/pinvora.log"; }

private Q_SLOTS:
    // First, while this process has not opened the log yet: a file where the log folder
    // belongs, then a fresh process (of the same user, on every system) that sets logging up.
    void a_log_folder_that_cannot_be_made_warns_and_goes_on() {
        QVERIFY(QDir().mkpath(data_dir()));
        QFile blocker(logs_dir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(CHILD_MODE, "1");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(10000));
        // Removed before the remaining checks, so the later slots can create the log folder even
        // when one of those checks fails.
        QVERIFY(blocker.remove());
        QCOMPARE(child.exitCode(), 0);
        const QString output = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(output.startsWith("Warning: cannot create log file: "), qPrintable(output));
        // The child exits 0 and its record still reaches standard error, in the same format the
        // file uses.
        QVERIFY2(output.contains(" - tests.child - INFO - still running"), qPrintable(output));
    }

    void records_have_the_format_and_a_second_setup_adds_no_handler() {
        setup_logging();
        setup_logging(spdlog::level::warn);
        auto logger = get_logger("tests.logging");
        logger->info("dropped below the level");
        logger->warn("written once: {}", QString("Привет"));
        setup_logging();
        const QStringList lines = log_lines(log_path());
        // One "written once" line after three setups shows that a repeated setup added no second
        // file handler; the info record fell below the warn level then in force.
        QCOMPARE(lines.filter("written once").size(), 1);
        QCOMPARE(lines.filter("dropped").size(), 0);
        // Expected form: date, time with comma-separated milliseconds, logger name, level in
        // capitals, and the QString argument written as UTF-8.
        const QRegularExpression format(
            R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - tests\.logging - WARNING - written once: Привет$)");
        QVERIFY2(format.match(lines.filter("written once").first()).hasMatch(),
                 qPrintable(lines.join('\n')));
    }

    void errors_carry_the_exception_on_the_next_line() {
        setup_logging();
        auto logger = get_logger("tests.logging");
        const bool completed = run_logged(*logger, "Failed to do the thing",
                                          [] { throw std::invalid_argument("bad value"); });
        // run_logged returns false when the callable throws, and logs the message followed by a
        // line with the exception's type and text.
        QVERIFY(!completed);
        const QStringList lines = log_lines(log_path());
        const int at = lines.indexOf(QRegularExpression(".* - ERROR - Failed to do the thing$"));
        QVERIFY(at >= 0);
        QCOMPARE(lines.value(at + 1), QString("std::invalid_argument: bad value"));
    }

    void the_file_rotates_into_two_predecessors() {
        setup_logging();
        auto logger = get_logger("tests.rotation");
        const std::string filler(1000, 'r');
        // 1700 records of over 1000 bytes each force several rotations; only the two newest
        // predecessors may remain, each under MAX_LOG_BYTES, with record 1699 last in the current
        // file.
        for (int index = 0; index < 1700; ++index) logger->info("{} {}", index, filler);
        const QDir folder(logs_dir());
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
                 QStringList({"pinvora.log", "pinvora.log.1", "pinvora.log.2"}));
        for (const QString& name : folder.entryList(QDir::Files)) {
            QVERIFY(QFileInfo(folder.filePath(name)).size() < qint64(MAX_LOG_BYTES));
        }
        QVERIFY(log_lines(log_path()).last().contains("1699 "));
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(CHILD_MODE)) {
        setup_logging();
        get_logger("tests.child")->info("still running");
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestLoggingConfig test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_logging_config.moc"
