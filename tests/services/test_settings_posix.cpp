/*
 * Checks autostart on systems other than Windows, where set_autostart writes or deletes a desktop
 * entry in the autostart folder under XDG_CONFIG_HOME. initTestCase points that variable at a
 * temporary folder before any store is opened, and init clears the store and deletes the entry
 * before each test. One test follows the entry through enabling and disabling and reads its keys;
 * the other puts a plain file where the folder belongs and expects the call to throw and store no
 * flag.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "common/text.h"
#include "services/settings.h"
#include "support/desktop_entry_lines.h"
#include "support/log_capture.h"

// Autostart outside Windows: a desktop entry in the user's autostart folder.
class TestSettingsPosix : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _config;
    std::unique_ptr<QSettings> _raw;

private Q_SLOTS:
    void initTestCase() {
        // Before the first store is opened, so neither the store nor the autostart entry
        // can reach a real configuration folder.
        QVERIFY(_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(_config.path()));
    }

    void init() {
        _raw = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME,
                                           APP_NAME);
        _raw->clear();
        QFile::remove(autostart_file());
    }

    void autostart_entry_written_and_removed() {
        LogCapture log;
        const QString file = autostart_file();
        // The entry path follows XDG_CONFIG_HOME, so it must land inside the temporary folder.
        QCOMPARE(file, _config.path() + "/autostart/Pinvora.desktop");
        Settings settings;

        settings.set_autostart(true);
        QVERIFY(settings.autostart_enabled());
        QVERIFY(log.has("info", "Autostart enabled"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(written.readAll());
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QCOMPARE(entry_line(entry, "Type"), QString("Application"));
        QCOMPARE(entry_line(entry, "Name"), QString("Pinvora"));
        // TryExec holds the bare path, while Exec holds the quoted form built by
        // desktop_exec_value for the running test program.
        QCOMPARE(entry_line(entry, "TryExec"), QCoreApplication::applicationFilePath());
        QCOMPARE(entry_line(entry, "Exec"),
                 text_util::from_utf8(platform::desktop_exec_value(
                     text_util::to_utf8(QCoreApplication::applicationFilePath()))));

        settings.set_autostart(false);
        QVERIFY(!QFile::exists(file));
        QVERIFY(!settings.autostart_enabled());
        QVERIFY(log.has("info", "Autostart disabled"));
        settings.set_autostart(false);  // nothing left to remove is no failure
    }

    void unwritable_autostart_folder_fails() {
        // A plain file where the autostart folder belongs.
        QFile blocker(_config.path() + "/autostart");
        // Removes the folder the earlier test left behind, so the blocking file can take that
        // exact path.
        QDir(blocker.fileName()).removeRecursively();
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Settings settings;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, settings.set_autostart(true));
        // No flag is stored when the entry could not be written.
        QVERIFY(!_raw->contains("autostart"));
        // Frees the folder path again for any later test.
        QVERIFY(blocker.remove());
    }
};

QTEST_GUILESS_MAIN(TestSettingsPosix)
#include "test_settings_posix.moc"
