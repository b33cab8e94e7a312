/*
 * Checks the settings store by writing values through a raw QSettings handle with the same
 * organisation and application names and then reading them with a fresh Settings, which is how
 * values left by an earlier run reach the program. Each value is validated on its own when read
 * and falls back to its default, while the note and delay setters store what they are given
 * unchecked. initTestCase points XDG_CONFIG_HOME at a temporary folder before any store opens, and
 * init clears the store and deletes the autostart entry before every test, so no case sees
 * another's values. It also checks how the Exec line of a desktop entry is quoted and what a
 * failing autostart update leaves behind.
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
#include "support/failing_autostart.h"
#include "support/log_capture.h"

// Each private slot is a test; QtTest calls init before every one of them and calls the _data slot
// first for a test that has one.
class TestSettings : public QObject {
    Q_OBJECT

private:
    // Serves as the configuration home for the whole run; as a member it outlives every test and
    // the folder is deleted only with the test object.
    QTemporaryDir _config;
    // Recreated in init; tests write through it to set up what a previous run left and read
    // through it to see what a setter stored.
    std::unique_ptr<QSettings> _raw;

private Q_SLOTS:
    void initTestCase() {
        // Before the first store is opened, so neither the store nor the autostart entry
        // can reach a real configuration folder.
        QVERIFY(_config.isValid());
        // QFile::encodeName gives the path in the local 8-bit file-name encoding, the form an
        // environment variable holds.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(_config.path()));
    }

    void init() {
        // Same format, scope and names as the store Settings reads, so clearing this handle
        // empties exactly those values.
        _raw = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME,
                                           APP_NAME);
        _raw->clear();
        // Deleting the entry as well keeps the autostart state from one test out of the next;
        // removing a file that is not there just returns false.
        QFile::remove(autostart_file());
    }

    void empty_store_gives_defaults() {
        Settings settings;
        const QMap<QString, QString> hotkeys{{"new_note", "Ctrl+Shift+N"},
                                             {"toggle_visibility", "Ctrl+Shift+H"},
                                             {"search", "Ctrl+Shift+F"}};
        QCOMPARE(settings.hotkeys(), hotkeys);
        // Positional values for background colour, text colour, font size, width and height; the
        // same numbers come back as fallbacks in the note_property rows.
        const NoteDefaults note{"#FFF4A8", "#222222", 18, 380, 300};
        QVERIFY(settings.note_defaults() == note);
        QVERIFY(settings.confirm_delete());
        // 400 is also what save_delay expects for every stored value it refuses.
        QCOMPARE(settings.save_delay_ms(), 400);
        QVERIFY(!settings.autostart_enabled());
    }

    // Rows for the stored search shortcut: empty text, blanks and an invalid QVariant turn the
    // action off, a string is trimmed, and a value that is not one text brings back the default
    // shortcut.
    void hotkey_states_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");  // empty: the action is switched off
        QTest::newRow("empty text switches off") << QVariant(QString("")) << QString();
        QTest::newRow("blanks switch off") << QVariant(QString("   ")) << QString();
        // A stored invalid QVariant switches the action off, whereas an action whose key was never
        // written, like new_note here, keeps its default.
        QTest::newRow("missing text switches off") << QVariant() << QString();
        QTest::newRow("user's shortcut trimmed") << QVariant(" Alt+F5 ") << "Alt+F5";
        // A list is not a single text, so it counts as damage and the default Ctrl+Shift+F returns
        // instead of the list being joined.
        QTest::newRow("no single text is damage")
            << QVariant(QStringList{"Ctrl", "Q"}) << "Ctrl+Shift+F";
    }

    void hotkey_states() {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        _raw->setValue("hotkeys/search", stored);
        // Written only to show that hotkeys() returns known actions and nothing else.
        _raw->setValue("hotkeys/unknown_action", "Ctrl+U");

        // A fresh instance reads what the last run left behind.
        const QMap<QString, QString> hotkeys = Settings().hotkeys();
        QCOMPARE(hotkeys.value("search"), expected);
        // A switched-off action is dropped from the map, not kept with an empty value.
        QCOMPARE(hotkeys.contains("search"), !expected.isEmpty());
        // new_note was never written, so it keeps its default in every row.
        QCOMPARE(hotkeys.value("new_note"), QString("Ctrl+Shift+N"));
        QVERIFY(!hotkeys.contains("unknown_action"));
    }

    void set_hotkeys_skips_unknown_and_keeps_missing() {
        _raw->setValue("hotkeys/new_note", "Alt+1");
        _raw->setValue("hotkeys/search", "Alt+3");
        Settings settings;
        // Only toggle_visibility and an unknown action are passed; new_note and search were stored
        // beforehand and must stay as they are.
        settings.set_hotkeys({{"toggle_visibility", ""}, {"bogus", "Ctrl+B"}});

        QVERIFY(_raw->contains("hotkeys/toggle_visibility"));
        // Switching off stores an empty string instead of removing the key, because a missing key
        // reads back as the default shortcut.
        QCOMPARE(_raw->value("hotkeys/toggle_visibility").toString(), QString(""));
        QVERIFY(!_raw->contains("hotkeys/bogus"));
        const QMap<QString, QString> expected{{"new_note", "Alt+1"}, {"search", "Alt+3"}};
        // toggle_visibility is now off, so only the two shortcuts stored earlier remain.
        QCOMPARE(settings.hotkeys(), expected);

        // The value is trimmed on write, and a null QString switches new_note off just as an empty
        // one would.
        settings.set_hotkeys({{"search", "  Ctrl+Alt+S "}, {"new_note", QString()}});
        QCOMPARE(_raw->value("hotkeys/search").toString(), QString("Ctrl+Alt+S"));
        // The extra parentheses keep the comma inside the braced initializer from splitting the
        // QCOMPARE arguments.
        QCOMPARE(settings.hotkeys(), (QMap<QString, QString>{{"search", "Ctrl+Alt+S"}}));
    }

    // Each row stores one note field and expects it kept or replaced by that field's default: font
    // size 8 to 72 and width and height 160 to 2000, both ends included; whole-number text is
    // converted, words, fractions, booleans and lists are refused; colours are kept as written
    // when accepted, as a name or three or six hex digits in either case.
    void note_property_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        // Lets each row go in as one call; the label becomes the row name in the test output.
        const auto row = [](const char* label, const char* name, QVariant stored,
                            QVariant expected) {
            QTest::newRow(label) << QString(name) << stored << expected;
        };
        row("font below range", "font_size", 7, 18);
        row("font low end", "font_size", 8, 8);
        row("font high end", "font_size", 72, 72);
        row("font above range", "font_size", 73, 18);
        row("font as text", "font_size", "24", 24);
        row("font as word", "font_size", "big", 18);
        // 12.5 lies inside the range but is refused rather than rounded.
        row("font fraction", "font_size", 12.5, 18);
        row("font as flag", "font_size", true, 18);
        row("width below range", "width", 159, 380);
        row("width low end", "width", 160, 160);
        row("width high end", "width", 2000, 2000);
        row("width above range", "width", 2001, 380);
        // Height is stored as text, so the range check applies after conversion: 159 still falls
        // back to 300 while 2000 passes.
        row("height below range", "height", "159", 300);
        row("height high end", "height", "2000", 2000);
        row("height as list", "height", QStringList{"1", "2"}, 300);
        row("background no colour", "background_color", "not a colour", "#FFF4A8");
        row("background lower case", "background_color", "#a1b2c3", "#a1b2c3");
        row("background colour name", "background_color", "red", "red");
        row("background short hex", "background_color", "#abc", "#abc");
        row("text five digits", "text_color", "#12345", "#222222");
        // A number is not taken as a colour even though it could be turned into text.
        row("text number", "text_color", 5, "#222222");
        row("text upper case", "text_color", "#ABCDEF", "#ABCDEF");
    }

    void note_property() {
        QFETCH(QString, name);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        // Only the row's field is written; every other field is missing and reads as its default.
        _raw->setValue("note/" + name, stored);
        const NoteDefaults values = Settings().note_defaults();
        // Maps field names to what was read, so one comparison serves every row whichever field it
        // names.
        const QMap<QString, QVariant> read{{"background_color", values.background_color},
                                           {"text_color", values.text_color},
                                           {"font_size", values.font_size},
                                           {"width", values.width},
                                           {"height", values.height}};
        QCOMPARE(read.value(name), expected);
    }

    void set_note_defaults_writes_unchecked() {
        Settings settings;
        settings.set_note_defaults({.background_color = "#abcdef", .font_size = 7});
        QCOMPARE(_raw->value("note/font_size").toInt(), 7);
        // The stored 7 is below the lower bound of 8, so reading gives the default 18 while the
        // colour written alongside is accepted.
        QCOMPARE(settings.note_defaults().font_size, 18);
        QCOMPARE(settings.note_defaults().background_color, QString("#abcdef"));
    }

    // Accepted delays are 200 to 5000 ms, both ends included; text must be a plain whole number in
    // that range, so 750 passes while a fraction, a word or a number beyond int falls back to 400.
    void save_delay_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("below range") << QVariant(199) << 400;
        QTest::newRow("low end") << QVariant(200) << 200;
        QTest::newRow("high end") << QVariant(5000) << 5000;
        QTest::newRow("above range") << QVariant(5001) << 400;
        QTest::newRow("text") << QVariant("750") << 750;
        QTest::newRow("text out of range") << QVariant("100") << 400;
        QTest::newRow("word") << QVariant("soon") << 400;
        QTest::newRow("decimal fraction") << QVariant("750.5") << 400;
        // Eleven digits do not fit a 32-bit int, so the default comes back.
        QTest::newRow("beyond int") << QVariant("99999999999") << 400;
    }

    void save_delay() {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        _raw->setValue("save_delay_ms", stored);
        QCOMPARE(Settings().save_delay_ms(), expected);
    }

    void set_save_delay_is_not_range_checked() {
        Settings settings;
        // 10000 is stored unchanged although it is above the 5000 upper bound, so the read just
        // below falls back to 400.
        settings.set_save_delay_ms(10000);
        QCOMPARE(_raw->value("save_delay_ms").toInt(), 10000);
        QCOMPARE(settings.save_delay_ms(), 400);
    }

    // confirm_delete defaults to true, so garbage there shows the fallback; for autostart, whose
    // default is false, the garbage rows only show that nothing but a true value turns it on, the
    // number 2 included.
    void flags_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm off") << "confirm_delete" << QVariant(false) << false;
        QTest::newRow("confirm off as text") << "confirm_delete" << QVariant("false") << false;
        QTest::newRow("confirm off as zero") << "confirm_delete" << QVariant("0") << false;
        QTest::newRow("confirm garbage") << "confirm_delete" << QVariant("maybe") << true;
        QTest::newRow("autostart on as text") << "autostart" << QVariant("true") << true;
        QTest::newRow("autostart garbage") << "autostart" << QVariant("yes please") << false;
        QTest::newRow("autostart number two") << "autostart" << QVariant(2) << false;
    }

    void flags() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        // The flags live at the top level of the store, not under a group.
        _raw->setValue(key, stored);
        Settings settings;
        // One row table serves both flags; the key column picks which getter is compared.
        QCOMPARE(key == "autostart" ? settings.autostart_enabled() : settings.confirm_delete(),
                 expected);
    }

    // Expected Exec values as the entry holds them: the whole path in double quotes, two
    // backslashes before each dollar, backtick and double quote, four in place of one backslash, a
    // line feed as backslash n, a doubled percent sign, and non-ASCII text unchanged.
    void desktop_exec_quoting_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        // Raw string literals would trip moc here, so the escapes are spelled out.
        QTest::newRow("plain") << "/opt/pinvora/pinvora"
                               << "\"/opt/pinvora/pinvora\"";
        QTest::newRow("space") << "/home/u/My Apps/pinvora"
                               << "\"/home/u/My Apps/pinvora\"";
        QTest::newRow("dollar, backtick, quote") << "/tmp/a$b`c\"d"
                                                 << "\"/tmp/a\\\\$b\\\\`c\\\\\"d\"";
        QTest::newRow("backslash") << "/tmp/a\\b"
                                   << "\"/tmp/a\\\\\\\\b\"";
        QTest::newRow("line break") << "/tmp/a\nb"
                                    << "\"/tmp/a\\nb\"";
        QTest::newRow("percent") << "/tmp/100%/pinvora"
                                 << "\"/tmp/100%%/pinvora\"";
        QTest::newRow("cyrillic") << "/home/юзер/pinvora"
                                  << "\"/home/юзер/pinvora\"";
    }

    void desktop_exec_quoting() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        // The bare Exec value and the Exec line of a whole entry are both checked, and the path
        // goes through UTF-8 each way, so the Cyrillic row tests the byte form.
        QCOMPARE(text_util::from_utf8(platform::desktop_exec_value(text_util::to_utf8(program))),
                 exec);
        QCOMPARE(entry_line(text_util::from_utf8(
                                platform::autostart_desktop_entry(text_util::to_utf8(program))),
                            "Exec"),
                 exec);
    }

    // The flag is set first so that its removal shows: when the entry update throws, set_autostart
    // must drop the stored flag, log the error, skip the success message and pass the exception
    // on.
    void failing_entry_removes_flag_and_rethrows() {
        LogCapture log;
        _raw->setValue("autostart", true);
        FailingAutostartSettings settings;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, settings.set_autostart(true));
        QVERIFY(!_raw->contains("autostart"));
        QVERIFY(!settings.autostart_enabled());
        QVERIFY(log.has("error", "Failed to update autostart registry key"));
        QVERIFY(!log.has("info", "Autostart enabled"));
    }
};

// Runs the slots with only a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
