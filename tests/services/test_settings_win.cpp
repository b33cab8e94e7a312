/*
 * Checks the Windows storage: values written through Settings must appear under the program's key
 * in the current user's registry, and autostart must add and remove a value in the per-user Run
 * key. init clears the program's key and removes the Run value before each test, so every test
 * starts from an empty store.
 */
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QtTest>
#include <memory>

#include "services/settings.h"
#include "support/log_capture.h"

// On Windows the store is the registry, and autostart is a value in the per-user Run key.
class TestSettingsWin : public QObject {
    Q_OBJECT

private:
    // Full registry paths, which QSettings in NativeFormat opens directly.
    const QString STORE_KEY = "HKEY_CURRENT_USER\\Software\\Pinvora\\Pinvora";
    const QString RUN_KEY = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    std::unique_ptr<QSettings> _run;

private Q_SLOTS:
    void init() {
        QSettings(STORE_KEY, QSettings::NativeFormat).clear();
        _run = std::make_unique<QSettings>(RUN_KEY, QSettings::NativeFormat);
        // Only the program's own value is removed; the Run key holds entries of other programs
        // too.
        _run->remove(APP_NAME);
    }

    void values_live_in_the_registry_key_of_the_program() {
        Settings settings;
        settings.set_save_delay_ms(750);
        settings.set_hotkeys({{"search", ""}});
        NoteDefaults note;
        note.font_size = 20;
        settings.set_note_defaults(note);
        const QSettings registry(STORE_KEY, QSettings::NativeFormat);
        QCOMPARE(registry.value("save_delay_ms").toInt(), 750);
        // The fallback 'absent' tells a stored empty string apart from a missing value.
        QCOMPARE(registry.value("hotkeys/search", "absent").toString(), QString());
        QCOMPARE(registry.value("note/font_size").toInt(), 20);
        QVERIFY(!Settings().hotkeys().contains("search"));
    }

    void run_key_value_written_and_removed() {
        LogCapture log;
        Settings settings;
        settings.set_autostart(true);
        QVERIFY(settings.autostart_enabled());
        QVERIFY(log.has("info", "Autostart enabled"));
        const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        // The value is the native path wrapped in double quotes, so a path with spaces still
        // starts as one command.
        QCOMPARE(_run->value(APP_NAME).toString(), "\"" + program + "\"");

        settings.set_autostart(false);
        // Settings changed the key through another handle, so this one rereads it before checking.
        _run->sync();
        QVERIFY(!_run->contains(APP_NAME));
        QVERIFY(!settings.autostart_enabled());
        QVERIFY(log.has("info", "Autostart disabled"));
        settings.set_autostart(false);  // nothing left to remove is no failure
    }
};

QTEST_GUILESS_MAIN(TestSettingsWin)
#include "test_settings_win.moc"
