/*
 * Tests the shortcut parser, the key-name lookup and the GlobalHotkeys service, using a fake
 * backend in place of the system's register and unregister calls. The fake writes each call into a
 * SystemJournal held by shared pointer, so a test can still read it after the service is
 * destroyed. Combinations marked busy make a registration fail with the taken-error code. init
 * runs before every test slot and builds a fresh journal and an installed service, so ids start
 * again at 0xB000 in each slot. Most service tests check three things together: the journal's call
 * order, the ids that dispatch accepts and the texts reported by failed().
 */
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include "common/text.h"
#include "platform/key_codes.h"
#include "services/hotkeys.h"
#include "support/log_capture.h"

namespace {

// Windows' error for a combination that another program holds (its macro name is taken).
constexpr unsigned long HOTKEY_TAKEN_ERROR = 1409;

// What the system saw, kept apart from the backend so it survives the service.
struct SystemJournal {
    QStringList calls;                             // "register 0xb000", "unregister 0xb000"
    std::set<std::pair<unsigned, unsigned>> busy;  // (modifiers without repeat flag, key)
    // Ids currently registered with the fake: a successful register adds one and unregister
    // removes it, so an empty set means nothing is left held.
    std::set<int> held;
};

class FakeBackend final : public platform::HotkeyBackend {
public:
    explicit FakeBackend(std::shared_ptr<SystemJournal> journal) : _journal(std::move(journal)) {}

    bool register_hotkey(int id, unsigned modifiers, unsigned virtual_key,
                         unsigned long& error) override {
        _journal->calls << QStringLiteral("register 0x%1").arg(id, 0, 16);
        // The service adds MODIFIER_NOREPEAT to every combination, as the parse rows show, while
        // make_busy stores modifiers without it. The flag is therefore masked off before the
        // lookup, or no busy entry would ever match.
        if (_journal->busy.contains({modifiers & ~platform::MODIFIER_NOREPEAT, virtual_key})) {
            error = HOTKEY_TAKEN_ERROR;
            return false;
        }
        // Only a successful registration is held; a refused one still appears in calls but not
        // here.
        _journal->held.insert(id);
        return true;
    }

    void unregister_hotkey(int id) override {
        _journal->calls << QStringLiteral("unregister 0x%1").arg(id, 0, 16);
        _journal->held.erase(id);
    }

private:
    std::shared_ptr<SystemJournal> _journal;
};

// Expected message prefixes, in the service's own language; the tests append the quoted input or
// the offending piece.
const QString NEEDS_KEY =
    QStringLiteral("Горячая клавиша должна содержать модификатор и клавишу: ");
const QString UNKNOWN_MODIFIER = QStringLiteral("Неизвестный модификатор ");
const QString UNKNOWN_KEY = QStringLiteral("Неизвестная клавиша ");

// Returns the HotkeyError message, or an empty string when the text parses; any other exception
// escapes and fails the calling test.
QString parse_error(const QString& text) {
    try {
        parse_shortcut(text);
    } catch (const HotkeyError& error) {
        return error.message();
    }
    return {};
}

}  // namespace

class TestHotkeys : public QObject {
    Q_OBJECT

private:
    // Shared with the fake backend and kept by the test, so it outlives _hotkeys when a slot
    // resets the service.
    std::shared_ptr<SystemJournal> _system;
    std::unique_ptr<GlobalHotkeys> _hotkeys;

    // Registers with a callback that does nothing.
    bool add(const QString& name, const QString& shortcut) {
        return _hotkeys->register_hotkey(name, shortcut, [] {});
    }

    void make_busy(unsigned modifiers, unsigned key) { _system->busy.insert({modifiers, key}); }

private Q_SLOTS:
    void init() {
        _system = std::make_shared<SystemJournal>();
        // The fake gets the same journal that _system points to, so test and backend see a single
        // record.
        _hotkeys = std::make_unique<GlobalHotkeys>(nullptr, std::make_unique<FakeBackend>(_system));
        // Registration only succeeds after install, as registering_needs_install_first shows.
        _hotkeys->install(QCoreApplication::instance());
    }

    void parses_valid_shortcuts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<unsigned>("modifiers");
        QTest::addColumn<unsigned>("key");
        QTest::addColumn<QString>("canonical");
        // Every parsed combination carries MODIFIER_NOREPEAT besides the named modifiers.
        const unsigned ctrl_shift =
            platform::MODIFIER_CONTROL | platform::MODIFIER_SHIFT | platform::MODIFIER_NOREPEAT;
        QTest::newRow("canonical") << "Ctrl+Shift+N" << ctrl_shift << 78u << "Ctrl+Shift+N";
        QTest::newRow("lower case, blanks")
            << " ctrl + shift + n " << ctrl_shift << 78u << "Ctrl+Shift+N";
        QTest::newRow("other order") << "Shift+Ctrl+n" << ctrl_shift << 78u << "Ctrl+Shift+N";
        // A modifier named twice is set once, and the canonical text names it once.
        QTest::newRow("repeated modifier")
            << "control+control+f5" << (platform::MODIFIER_CONTROL | platform::MODIFIER_NOREPEAT)
            << 116u << "Ctrl+F5";
        QTest::newRow("win aliases")
            << "meta+super+1" << (platform::MODIFIER_WIN | platform::MODIFIER_NOREPEAT) << 49u
            << "Win+1";
        QTest::newRow("special key")
            << "alt+PAGEUP" << (platform::MODIFIER_ALT | platform::MODIFIER_NOREPEAT) << 0x21u
            << "Alt+PageUp";
        // The canonical text always orders modifiers Ctrl, Alt, Shift, Win, whatever the input
        // order.
        QTest::newRow("all modifiers")
            << "Win+Shift+Alt+Ctrl+Delete"
            << (platform::MODIFIER_CONTROL | platform::MODIFIER_ALT | platform::MODIFIER_SHIFT |
                platform::MODIFIER_WIN | platform::MODIFIER_NOREPEAT)
            << 0x2Eu << "Ctrl+Alt+Shift+Win+Delete";
        // The doubled plus leaves an empty piece, which is dropped instead of reported.
        QTest::newRow("empty pieces dropped")
            << "Ctrl++F12" << (platform::MODIFIER_CONTROL | platform::MODIFIER_NOREPEAT) << 123u
            << "Ctrl+F12";
        QTest::newRow("tab as blank")
            << "Alt+\tspace" << (platform::MODIFIER_ALT | platform::MODIFIER_NOREPEAT) << 32u
            << "Alt+Space";
    }

    void parses_valid_shortcuts() {
        QFETCH(QString, text);
        QFETCH(unsigned, modifiers);
        QFETCH(unsigned, key);
        QFETCH(QString, canonical);
        QCOMPARE(parse_shortcut(text), (HotkeyCombination{modifiers, key}));
        QCOMPARE(normalise_shortcut(text), canonical);
        // A canonical text must normalise to itself.
        QCOMPARE(normalise_shortcut(canonical), canonical);
    }

    void rejects_malformed_shortcuts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const auto needs_key = [](const QString& text) {
            return NEEDS_KEY + text_util::quoted(text);
        };
        // Each has fewer than two non-empty pieces after trimming, and the message quotes the
        // whole input as given.
        for (const char* text : {"N", "Ctrl+", "+N", "+", "", "  +  + ", "Ctrl"}) {
            QTest::newRow(qPrintable("too short: '" + QString(text) + "'"))
                << QString(text) << needs_key(text);
        }
        const auto row = [](const char* label, const QString& text, const QString& message) {
            QTest::newRow(label) << text << message;
        };
        // The message names the offending piece lower-cased and then the whole input unchanged.
        row("unknown modifier", "Hyper+N", UNKNOWN_MODIFIER + "'hyper' в 'Hyper+N'");
        row("first unknown modifier named", "Ctrl+Foo+Bar+N",
            UNKNOWN_MODIFIER + "'foo' в 'Ctrl+Foo+Bar+N'");
        // The last piece is always looked up as a key, so a modifier name there fails as an
        // unknown key.
        row("modifier as key", "Ctrl+Alt", UNKNOWN_KEY + "'alt' в 'Ctrl+Alt'");
        row("key with a blank", "Ctrl+Page Up", UNKNOWN_KEY + "'page up' в 'Ctrl+Page Up'");
        row("beyond F12", "Ctrl+F13", UNKNOWN_KEY + "'f13' в 'Ctrl+F13'");
        row("cyrillic key", "Ctrl+Ф", UNKNOWN_KEY + "'ф' в 'Ctrl+Ф'");
        row("cyrillic modifier", "Контрол+N", UNKNOWN_MODIFIER + "'контрол' в 'Контрол+N'");
        row("dotless i", "Ctrl+ı", UNKNOWN_KEY + "'ı' в 'Ctrl+ı'");
        row("two letters", "Ctrl+NN", UNKNOWN_KEY + "'nn' в 'Ctrl+NN'");
        row("punctuation", "Ctrl+;", UNKNOWN_KEY + "';' в 'Ctrl+;'");
        row("escape", " Ctrl + Esc ", UNKNOWN_KEY + "'esc' в ' Ctrl + Esc '");
        // The placeholder markers must come through literally in the message.
        row("placeholder text", "%1+%2", UNKNOWN_MODIFIER + "'%1' в '%1+%2'");
        row("quote inside", "Ctrl+'", UNKNOWN_KEY + "''' в 'Ctrl+''");
        // Long inputs are quoted in full, with no shortening.
        const QString long_word(10000, u'x');
        row("long single piece", long_word, needs_key(long_word));
        const QString long_key = "Ctrl+" + QString(5000, u'a');
        row("long key", long_key,
            UNKNOWN_KEY + text_util::quoted(QString(5000, u'a')) + " в " +
                text_util::quoted(long_key));
        // Two thousand repeated Ctrl pieces still parse, so the expected message is empty and only
        // parse_error's empty result is checked.
        QString many_modifiers = QString("Ctrl+").repeated(2000) + "Q";
        QTest::newRow("many modifiers") << many_modifiers << QString();
    }

    void rejects_malformed_shortcuts() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(parse_error(text), message);
        // Rows that expect an error also check that normalise_shortcut throws and that what()
        // returns the message as UTF-8.
        if (!message.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(HotkeyError, normalise_shortcut(text));
            QCOMPARE(QString::fromUtf8(HotkeyError(message).what()), message);
        }
    }

    // Random texts from the pieces shortcuts are made of: none may crash, a success must
    // be stable under normalising, and a failure must carry one of the three messages
    // about exactly the text given.
    void random_texts_parse_or_fail_cleanly() {
        // The plus appears twice in the list, so separators come up more often than any other
        // atom.
        const QStringList atoms{"ctrl", "Alt",  "SHIFT", "win", "meta", "n",     "7", "F5",
                                "f13",  "+",    "+",     " ",   "\t",   "ф",     "ß", "%1",
                                "'",    "🙂", "Page",  "up",  "é",    "Ctrl+", "x"};
        // A fixed seed makes every run draw the same texts, so a failure can be repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 5000; ++round) {
            QString text;
            // From zero to seven atoms, so the empty text is among the cases.
            const int length = random.bounded(8);
            for (int index = 0; index < length; ++index) {
                text += atoms.at(random.bounded(static_cast<int>(atoms.size())));
            }
            try {
                const QString canonical = normalise_shortcut(text);
                // Parsing the canonical text must give the same combination as parsing the
                // original.
                QCOMPARE(parse_shortcut(canonical), parse_shortcut(text));
                QCOMPARE(normalise_shortcut(canonical), canonical);
            } catch (const HotkeyError& error) {
                const QString message = error.message();
                const bool known =
                    message == NEEDS_KEY + text_util::quoted(text) ||
                    ((message.startsWith(UNKNOWN_MODIFIER) || message.startsWith(UNKNOWN_KEY)) &&
                     message.endsWith(" в " + text_util::quoted(text)));
                QVERIFY2(known, qPrintable(text + " -> " + message));
            }
        }
    }

    void key_names_data() {
        QTest::addColumn<unsigned>("code");
        QTest::addColumn<QString>("name");  // empty: no name
        QTest::newRow("letter") << 65u << "A";
        QTest::newRow("last letter") << 90u << "Z";
        QTest::newRow("digit") << 48u << "0";
        QTest::newRow("F1") << 112u << "F1";
        QTest::newRow("F12") << 123u << "F12";
        QTest::newRow("space") << 32u << "Space";
        QTest::newRow("page down") << 34u << "PageDown";
        // Each lies outside the named ranges: 96 and 97 sit above the letters, and 124 is one past
        // F12 at 123.
        QTest::newRow("keypad zero") << 96u << QString();
        QTest::newRow("F13") << 124u << QString();
        QTest::newRow("lower-case letter code") << 97u << QString();
        QTest::newRow("zero") << 0u << QString();
    }

    void key_names() {
        QFETCH(unsigned, code);
        QFETCH(QString, name);
        if (!name.isEmpty()) {
            QCOMPARE(key_name(code), name);
            return;
        }
        try {
            key_name(code);
            QFAIL("no error for a code without a name");
        } catch (const HotkeyError& error) {
            // The code appears in upper-case hex, for example 96 becomes 0x60.
            QCOMPARE(error.message(),
                     "Нет подписи для виртуального кода 0x" + QString::number(code, 16).toUpper());
        }
    }

    void key_name_error_shows_upper_case_hex() {
        QVERIFY_THROWS_EXCEPTION(HotkeyError, key_name(96));
        try {
            // 0xAB contains hex letters, so this row checks upper-casing: lower case would give
            // 0xab.
            key_name(0xAB);
        } catch (const HotkeyError& error) {
            QCOMPARE(error.message(), QString("Нет подписи для виртуального кода 0xAB"));
        }
    }

    void ids_start_at_base_and_every_attempt_takes_one() {
        LogCapture log;
        // The char literal 'H' serves as the key code, matching what the parser gives for the
        // letter.
        make_busy(platform::MODIFIER_CONTROL | platform::MODIFIER_SHIFT, 'H');
        QVERIFY(add("new_note", "Ctrl+Shift+N"));
        // A refused registration still uses up an id, here 0xB001.
        QVERIFY(!add("toggle_visibility", "Ctrl+Shift+H"));
        QVERIFY(!add("bad", "Hyper+X"));  // never reaches the system: takes no id
        QVERIFY(add("search", "Ctrl+Shift+F"));
        // Four attempts give three system calls, because the invalid text never reached the
        // backend.
        QCOMPARE(_system->calls,
                 (QStringList{"register 0xb000", "register 0xb001", "register 0xb002"}));
        QVERIFY(log.has("info", "Global hotkey registered: Ctrl+Shift+N -> new_note"));
        QVERIFY(log.has("warning",
                        "RegisterHotKey failed for toggle_visibility (Ctrl+Shift+H): error 1409"));
        QVERIFY(log.has("error", "Invalid shortcut for 'bad': 'Hyper+X'"));
        // Failed texts are listed in the order of the attempts, both the busy one and the
        // malformed one.
        QCOMPARE(_hotkeys->failed(), (QStringList{"Ctrl+Shift+H", "Hyper+X"}));
    }

    void failed_lists_each_text_once() {
        make_busy(platform::MODIFIER_ALT, 'B');
        // Repeated failures, and different names with the same text, each add the text only once.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QVERIFY(!add("busy", "Alt+B"));
            QVERIFY(!add("broken", "Alt+"));
            QVERIFY(!add("other busy", "Alt+B"));
        }
        QCOMPARE(_hotkeys->failed(), (QStringList{"Alt+B", "Alt+"}));
    }

    void same_name_replaces_the_old_combination() {
        int first_calls = 0;
        int second_calls = 0;
        QVERIFY(_hotkeys->register_hotkey("search", "Ctrl+F", [&] { ++first_calls; }));
        QVERIFY(_hotkeys->register_hotkey("search", "Ctrl+G", [&] { ++second_calls; }));
        // The old id is released before the new text is registered under a fresh id.
        QCOMPARE(_system->calls,
                 (QStringList{"register 0xb000", "unregister 0xb000", "register 0xb001"}));
        // An id that is no longer bound is refused, and the old callback does not run.
        QVERIFY(!_hotkeys->dispatch(0xB000));
        QVERIFY(_hotkeys->dispatch(0xB001));
        QCOMPARE(first_calls, 0);
        QCOMPARE(second_calls, 1);

        // A replacement that fails still drops the old binding.
        make_busy(platform::MODIFIER_CONTROL, 'J');
        // The attempt takes id 0xB002 and fails, but 0xB001 was already released, so nothing stays
        // bound under "search".
        QVERIFY(!add("search", "Ctrl+J"));
        QVERIFY(!_hotkeys->dispatch(0xB001));
        QVERIFY(_system->held.empty());
    }

    void dispatch_runs_callbacks_and_survives_failures() {
        LogCapture log;
        int calls = 0;
        QVERIFY(_hotkeys->register_hotkey("new_note", "Ctrl+1", [&] { ++calls; }));
        QVERIFY(_hotkeys->register_hotkey("search", "Ctrl+2",
                                          [] { throw std::logic_error("search window gone"); }));
        // Dispatch accepts a known id even when its callback throws; the exception is logged and
        // goes no further.
        QVERIFY(_hotkeys->dispatch(0xB000));
        QCOMPARE(calls, 1);
        QVERIFY(_hotkeys->dispatch(0xB001));
        QVERIFY(log.has("error", "Hotkey callback failed: search"));
        // Neither an id never issued nor zero is accepted.
        QVERIFY(!_hotkeys->dispatch(0xB002));
        QVERIFY(!_hotkeys->dispatch(0));
        // The low 32 bits equal 0xB000, but the full value must match, so a higher set bit makes
        // it unknown.
        QVERIFY(!_hotkeys->dispatch(qintptr(0xB000) + (qintptr(1) << 32)));
    }

    void callback_may_release_every_hotkey() {
        QVERIFY(_hotkeys->register_hotkey("settings", "Ctrl+3",
                                          [this] { _hotkeys->unregister_all(); }));
        // The callback releases every hotkey during its own dispatch; the second dispatch then
        // finds nothing.
        QVERIFY(_hotkeys->dispatch(0xB000));
        QVERIFY(!_hotkeys->dispatch(0xB000));
        QVERIFY(_system->held.empty());
    }

    void unregister_releases_by_name() {
        QVERIFY(add("a", "Ctrl+A"));
        QVERIFY(add("b", "Ctrl+B"));
        // An unknown name is ignored and makes no system call.
        _hotkeys->unregister("nobody");
        _hotkeys->unregister("a");
        QCOMPARE(_system->held, (std::set<int>{0xB001}));
        QVERIFY(!_hotkeys->dispatch(0xB000));
        _hotkeys->unregister_all();
        QVERIFY(_system->held.empty());
        QVERIFY(!_hotkeys->dispatch(0xB001));
        QVERIFY(add("a", "Ctrl+A"));  // the counter goes on after a release
        // The next registration takes 0xB002, not a released id.
        QCOMPARE(_system->held, (std::set<int>{0xB002}));
    }

    void destruction_releases_held_hotkeys() {
        QVERIFY(add("a", "Ctrl+A"));
        // Destroying the service unregisters its hotkeys, and the journal survives through the
        // shared pointer.
        _hotkeys.reset();
        QVERIFY(_system->held.empty());
    }

    void ids_wrap_past_the_system_limit_skipping_held_ones() {
        QVERIFY(add("keep", "Ctrl+K"));  // holds 0xB000 throughout
        make_busy(platform::MODIFIER_CONTROL, 'B');
        // Each failed attempt uses one id, from 0xB001 up to HOTKEY_ID_LAST, so the last call is
        // for 0xbfff.
        for (int id = 0xB001; id <= HOTKEY_ID_LAST; ++id) QVERIFY(!add("busy", "Ctrl+B"));
        QCOMPARE(_system->calls.last(), QString("register 0xbfff"));

        // The counter wraps to the base, finds 0xB000 still held by "keep", and skips to 0xB001.
        QVERIFY(add("next", "Ctrl+N"));
        QCOMPARE(_system->calls.last(), QString("register 0xb001"));
        QVERIFY(add("after", "Ctrl+M"));
        QCOMPARE(_system->calls.last(), QString("register 0xb002"));
        // The wrap has not disturbed the first binding.
        QVERIFY(_hotkeys->dispatch(0xB000));
        QCOMPARE(_system->held, (std::set<int>{0xB000, 0xB001, 0xB002}));
    }

    void no_id_is_given_twice_when_all_are_held() {
        LogCapture log;
        // The fake accepts one combination under many ids, because only busy entries refuse, so
        // this fills the whole range.
        for (int id = HOTKEY_ID_BASE; id <= HOTKEY_ID_LAST; ++id) {
            QVERIFY(add(QString::number(id), "Ctrl+Q"));
        }
        const qsizetype calls = _system->calls.size();
        // With every id held, the attempt fails before any backend call, logs a warning and
        // records the text.
        QVERIFY(!add("one too many", "Ctrl+W"));
        QCOMPARE(_system->calls.size(), calls);
        QVERIFY(log.has("warning", "No free hotkey id for one too many (Ctrl+W)"));
        QCOMPARE(_hotkeys->failed(), QStringList{"Ctrl+W"});
    }

    void without_system_support_every_registration_fails() {
        LogCapture log;
        // A null backend makes the service unsupported, and install then leaves it uninstalled.
        GlobalHotkeys unsupported(nullptr, nullptr);
        QVERIFY(!unsupported.supported());
        unsupported.install(QCoreApplication::instance());
        QVERIFY(!unsupported.installed());
        QVERIFY(!unsupported.register_hotkey("new_note", "Ctrl+Shift+N", [] {}));
        // A second identical failure adds no new entry to failed().
        QVERIFY(!unsupported.register_hotkey("new_note", "Ctrl+Shift+N", [] {}));
        QVERIFY(log.has("warning", "Hotkeys unavailable on this platform: new_note"));
        QCOMPARE(unsupported.failed(), QStringList{"Ctrl+Shift+N"});
        QVERIFY(!unsupported.dispatch(HOTKEY_ID_BASE));
    }

    void registering_needs_install_first() {
        GlobalHotkeys uninstalled(nullptr, std::make_unique<FakeBackend>(_system));
        QVERIFY(uninstalled.supported());
        // Before install, registration fails without reaching the backend.
        QVERIFY(!uninstalled.register_hotkey("new_note", "Ctrl+Shift+N", [] {}));
        QVERIFY(_system->calls.isEmpty());
        uninstalled.install(QCoreApplication::instance());
        // A second install is harmless, and registration then works.
        uninstalled.install(QCoreApplication::instance());
        QVERIFY(uninstalled.register_hotkey("new_note", "Ctrl+Shift+N", [] {}));
    }
};

QTEST_GUILESS_MAIN(TestHotkeys)
#include "test_hotkeys.moc"
