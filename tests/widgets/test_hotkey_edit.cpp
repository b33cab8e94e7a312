/*
 * Tests the hotkey capture field and the key conversion it relies on. qt_key_to_shortcut turns a
 * Qt key and a modifier set into either canonical shortcut text or a refusal reason, and the table
 * tests check that mapping key by key. The widget tests drive a HotkeyEdit with simulated keys and
 * watch its shortcut_changed and rejected signals, its text and text colour, and its notice timer,
 * which puts the stored shortcut back after a refusal notice. A dialog fixture checks that keys
 * the field takes never reach the dialog's default button, window shortcut or focus chain.
 */
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <utility>

#include "services/hotkeys.h"
#include "support/style_reach.h"
#include "widgets/hotkey_edit.h"

namespace {

const QString UNASSIGNABLE = QStringLiteral("Эту клавишу назначить нельзя");
const QString NEEDS_MODIFIER = QStringLiteral("Нужен модификатор: Ctrl, Alt, Shift или Win");
const QColor NOTICE_RED(QStringLiteral("#b00020"));

// The colour the field draws its text in.
QColor text_colour(HotkeyEdit& edit) {
    // Polishing first applies the field's style, so the palette read here shows the notice colour
    // rather than a default.
    edit.ensurePolished();
    return edit.palette().color(QPalette::Text);
}

// A dialog with a default button and a window shortcut around the field, as the settings
// dialog has them.
struct DialogFixture {
    QDialog dialog;
    // These members are declared after dialog because their initialisers take its address; the
    // dialog, as Qt parent, deletes all three.
    HotkeyEdit* edit = new HotkeyEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QShortcut* window_shortcut = new QShortcut(QKeySequence("Ctrl+Shift+N"), &dialog);

    DialogFixture() {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        ok->setDefault(true);
        // With ok as the default button and wired to accept, a Return that reached the dialog
        // would emit accepted, which the focus test checks never happens.
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    }
};

}  // namespace

class TestHotkeyEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row has either a shortcut and an empty reason, for an accepted key, or an empty
    // shortcut and the refusal text.
    void key_to_shortcut_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("reason");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::newRow("ctrl shift letter")
            << int(Qt::Key_N) << (ctrl | Qt::ShiftModifier) << "Ctrl+Shift+N" << QString();
        // The modifier bits are given out of order, yet the expected text lists them as Ctrl, Alt,
        // Shift, Win.
        QTest::newRow("all modifiers, canonical order")
            << int(Qt::Key_Z) << (Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | ctrl)
            << "Ctrl+Alt+Shift+Win+Z" << QString();
        QTest::newRow("function key")
            << int(Qt::Key_F5) << Qt::KeyboardModifiers(Qt::AltModifier) << "Alt+F5" << QString();
        QTest::newRow("F12") << int(Qt::Key_F12) << ctrl << "Ctrl+F12" << QString();
        QTest::newRow("special key")
            << int(Qt::Key_PageDown) << (Qt::ShiftModifier | Qt::MetaModifier)
            << "Shift+Win+PageDown" << QString();
        QTest::newRow("digit") << int(Qt::Key_0) << ctrl << "Ctrl+0" << QString();
        // Every key with a name binds the key pressed, not a neighbour in the key table.
        const std::pair<Qt::Key, const char*> named[] = {
            {Qt::Key_F1, "F1"},         {Qt::Key_F2, "F2"},       {Qt::Key_F3, "F3"},
            {Qt::Key_F4, "F4"},         {Qt::Key_F6, "F6"},       {Qt::Key_F7, "F7"},
            {Qt::Key_F8, "F8"},         {Qt::Key_F9, "F9"},       {Qt::Key_F10, "F10"},
            {Qt::Key_F11, "F11"},       {Qt::Key_Space, "Space"}, {Qt::Key_Insert, "Insert"},
            {Qt::Key_Delete, "Delete"}, {Qt::Key_Home, "Home"},   {Qt::Key_End, "End"},
            {Qt::Key_PageUp, "PageUp"}, {Qt::Key_Left, "Left"},   {Qt::Key_Up, "Up"},
            {Qt::Key_Right, "Right"},   {Qt::Key_Down, "Down"},
        };
        for (const auto& [key, name] : named) {
            QTest::addRow("named key %s", name)
                << int(key) << ctrl << QStringLiteral("Ctrl+") + QLatin1String(name) << QString();
        }
        QTest::newRow("no modifier")
            << int(Qt::Key_N) << Qt::KeyboardModifiers() << QString() << NEEDS_MODIFIER;
        // KeypadModifier on its own counts as no modifier, so keypad 1 is refused for lacking one.
        QTest::newRow("keypad flag is no modifier")
            << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::KeypadModifier) << QString()
            << NEEDS_MODIFIER;
        QTest::newRow("modifier alone")
            << int(Qt::Key_Control) << ctrl << QString() << UNASSIGNABLE;
        QTest::newRow("no key and no modifier")
            << int(Qt::Key_Shift) << Qt::KeyboardModifiers() << QString() << UNASSIGNABLE;
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return,
                                  Qt::Key_Enter, Qt::Key_CapsLock, Qt::Key_NumLock,
                                  Qt::Key_ScrollLock, Qt::Key_Print, Qt::Key_Pause}) {
            // Each row is named by the key's value in hex; Escape, for example, gives "ignored
            // 0x1000000".
            QTest::newRow(qPrintable(QStringLiteral("ignored 0x%1").arg(int(key), 0, 16)))
                << int(key) << ctrl << QString() << UNASSIGNABLE;
        }
        // Only F1 to F12 are accepted. F13, Cyrillic letters such as 0x424, punctuation and
        // Backspace are refused even with Ctrl.
        QTest::newRow("F13") << int(Qt::Key_F13) << ctrl << QString() << UNASSIGNABLE;
        QTest::newRow("cyrillic letter") << 0x424 << ctrl << QString() << UNASSIGNABLE;
        QTest::newRow("punctuation") << int(Qt::Key_Semicolon) << ctrl << QString() << UNASSIGNABLE;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << ctrl << QString() << UNASSIGNABLE;
    }

    void key_to_shortcut() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, shortcut);
        QFETCH(QString, reason);
        const CapturedShortcut captured = qt_key_to_shortcut(key, modifiers);
        QCOMPARE(captured.shortcut, shortcut);
        QCOMPARE(captured.reason, reason);
    }

    // Whatever key the field accepts, the result is already the canonical shortcut text
    // and names the same key the system will register.
    void every_capture_is_canonical() {
        QList<int> keys;
        // The sweep covers printable ASCII, the Cyrillic block 0x410 to 0x44F and Qt's special
        // keys from Escape to F35. The count below holds only if lowercase ASCII codes and every
        // Cyrillic code are refused.
        for (int key = 0x20; key <= 0x7E; ++key) keys << key;
        for (int key = 0x410; key <= 0x44F; ++key) keys << key;
        for (int key = Qt::Key_Escape; key <= Qt::Key_F35; ++key) keys << key;
        int accepted = 0;
        // Ctrl+Win is held for every key and refused keys are skipped. Each accepted key must come
        // out of normalise_shortcut unchanged and end in that key's own name.
        for (const int key : keys) {
            const CapturedShortcut captured =
                qt_key_to_shortcut(key, Qt::ControlModifier | Qt::MetaModifier);
            if (captured.shortcut.isEmpty()) continue;
            ++accepted;
            QCOMPARE(normalise_shortcut(captured.shortcut), captured.shortcut);
            QCOMPARE(captured.shortcut.section(u'+', -1), *qt_key_name(key));
        }
        // 59 keys in all. The 11 named keys are Space, Insert, Delete, Home, End, PageUp, PageDown
        // and the four arrows; Backspace is not among them.
        QCOMPARE(accepted, 10 + 26 + 12 + 11);  // digits, letters, F1–F12, named keys
    }

    void modifier_names_in_canonical_order() {
        // Meta is named Win, and KeypadModifier adds no name at all.
        QCOMPARE(qt_modifiers_names(Qt::MetaModifier | Qt::ControlModifier | Qt::KeypadModifier),
                 (QStringList{"Ctrl", "Win"}));
        QVERIFY(qt_modifiers_names(Qt::NoModifier).isEmpty());
    }

    void captures_a_combination_once() {
        HotkeyEdit edit;
        QSignalSpy changed(&edit, &HotkeyEdit::shortcut_changed);
        QTest::keyClick(&edit, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(edit.shortcut(), QString("Ctrl+Shift+N"));
        QCOMPARE(edit.text(), QString("Ctrl+Shift+N"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("Ctrl+Shift+N"));
        // Pressing the same combination again leaves the value as it is, so the signal count stays
        // at one.
        QTest::keyClick(&edit, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(changed.size(), 1);

        QTest::keyClick(&edit, Qt::Key_F5, Qt::AltModifier);
        QCOMPARE(edit.shortcut(), QString("Alt+F5"));
        // The keypad flag is dropped, so Ctrl with keypad 1 stores Ctrl+1. Alt+F5 and this capture
        // make the second and third changes.
        QTest::keyClick(&edit, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(edit.shortcut(), QString("Ctrl+1"));
        QCOMPARE(changed.size(), 3);
    }

    void refusal_shows_a_notice_until_the_next_capture() {
        HotkeyEdit edit;
        edit.set_shortcut("Alt+F5");
        QSignalSpy rejected(&edit, &HotkeyEdit::rejected);
        QSignalSpy changed(&edit, &HotkeyEdit::shortcut_changed);

        // Control pressed alone is refused. The field shows the reason in the notice colour, keeps
        // Alt+F5 as its value and starts the notice timer.
        QTest::keyPress(&edit, Qt::Key_Control);
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(rejected.at(0).at(0).toString(), UNASSIGNABLE);
        QCOMPARE(edit.text(), UNASSIGNABLE);
        QCOMPARE(text_colour(edit), NOTICE_RED);
        QCOMPARE(edit.shortcut(), QString("Alt+F5"));
        QVERIFY(edit.notice_timer()->isActive());

        QTest::keyClick(&edit, Qt::Key_N, Qt::ControlModifier);  // Ctrl is pressed first
        // A successful capture ends the notice at once: the text colour is normal, the timer is
        // stopped and exactly one change is counted.
        QCOMPARE(edit.text(), QString("Ctrl+N"));
        QVERIFY(text_colour(edit) != NOTICE_RED);
        QVERIFY(!edit.notice_timer()->isActive());
        QCOMPARE(changed.size(), 1);

        // Plain N is refused for want of a modifier; the previous value Ctrl+N stays and no change
        // signal is emitted.
        QTest::keyClick(&edit, Qt::Key_N);
        QCOMPARE(rejected.last().at(0).toString(), NEEDS_MODIFIER);
        QCOMPARE(edit.text(), NEEDS_MODIFIER);
        QCOMPARE(edit.shortcut(), QString("Ctrl+N"));
        QCOMPARE(changed.size(), 1);
    }

    void notice_fades_after_the_last_refusal() {
        HotkeyEdit edit;
        edit.set_shortcut("Ctrl+Q");
        // The notice lasts 1600 ms, counted from the latest refusal.
        QCOMPARE(edit.notice_timer()->interval(), 1600);
        QVERIFY(edit.notice_timer()->isSingleShot());

        QTest::keyClick(&edit, Qt::Key_Q);
        QTest::qWait(1000);
        QCOMPARE(edit.text(), NEEDS_MODIFIER);
        // The second refusal, about 1000 ms in, restarts the 1600 ms timer. Without the restart
        // the text would return some 600 ms later, well under the 1500 ms checked below. That
        // bound leaves room for the 80 ms by which a timer running 5 % early could fall short.
        QTest::keyClick(&edit, Qt::Key_Q);
        QElapsedTimer since_second;
        since_second.start();
        // The notice restarts with the second refusal; a coarse timer fires at most 5 % early.
        QTRY_COMPARE_WITH_TIMEOUT(edit.text(), QString("Ctrl+Q"), 5000);
        QVERIFY2(since_second.elapsed() >= 1500,
                 qPrintable(QString::number(since_second.elapsed())));
        QVERIFY(text_colour(edit) != NOTICE_RED);
    }

    void clearing_keys_empty_the_value_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers();
        QTest::newRow("shift backspace")
            << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers();
        QTest::newRow("ctrl alt delete")
            << int(Qt::Key_Delete) << (Qt::ControlModifier | Qt::AltModifier);
    }

    void clearing_keys_empty_the_value() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        HotkeyEdit edit;
        edit.set_shortcut("Ctrl+Shift+F");
        QTest::keyClick(&edit, Qt::Key_F);  // a notice that the clearing ends
        QSignalSpy changed(&edit, &HotkeyEdit::shortcut_changed);

        // Backspace and Delete clear the value under every modifier set in the data, even
        // Ctrl+Alt. By contrast, qt_key_to_shortcut on its own maps Ctrl+Delete to a shortcut and
        // refuses Ctrl+Backspace.
        QTest::keyClick(&edit, Qt::Key(key), modifiers);
        // Clearing ends the notice, shows the placeholder and emits one change that carries an
        // empty string.
        QCOMPARE(edit.shortcut(), QString());
        QCOMPARE(edit.text(), QString());
        QVERIFY(text_colour(edit) != NOTICE_RED);
        QCOMPARE(edit.placeholderText(), QString("Нажмите сочетание"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString());

        // Clearing a value that is already empty emits nothing more.
        QTest::keyClick(&edit, Qt::Key(key), modifiers);
        QCOMPARE(changed.size(), 1);
    }

    void set_shortcut_trims_and_stays_silent() {
        HotkeyEdit edit;
        QSignalSpy changed(&edit, &HotkeyEdit::shortcut_changed);
        // A plain A leaves a running notice for set_shortcut to end.
        QTest::keyClick(&edit, Qt::Key_A);
        // Surrounding spaces are trimmed. Neither this call nor the later call with an empty value
        // emits shortcut_changed.
        edit.set_shortcut("  Ctrl+Alt+S ");
        QCOMPARE(edit.shortcut(), QString("Ctrl+Alt+S"));
        QCOMPARE(edit.text(), QString("Ctrl+Alt+S"));
        QVERIFY(text_colour(edit) != NOTICE_RED);
        QVERIFY(!edit.notice_timer()->isActive());
        edit.set_shortcut(QString());
        QCOMPARE(edit.shortcut(), QString());
        QCOMPARE(changed.size(), 0);
        // The field is read-only, so typed characters cannot edit its text.
        QVERIFY(edit.isReadOnly());
    }

    void keys_never_leave_the_field() {
        // The dialog is shown and active and the field has focus, so any key the field fails to
        // swallow would reach the dialog.
        DialogFixture fixture;
        QSignalSpy accepted(&fixture.dialog, &QDialog::accepted);
        QSignalSpy finished(&fixture.dialog, &QDialog::finished);
        QSignalSpy window_shortcut(fixture.window_shortcut, &QShortcut::activated);
        QSignalSpy rejected(fixture.edit, &HotkeyEdit::rejected);
        fixture.dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.dialog));
        fixture.edit->setFocus();
        QVERIFY(fixture.edit->hasFocus());

        QTest::keyClick(fixture.edit, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(fixture.edit->shortcut(), QString("Ctrl+Shift+N"));
        // The field takes Ctrl+Shift+N for itself, and the dialog's shortcut on the same keys does
        // not fire.
        QCOMPARE(window_shortcut.size(), 0);

        // Return and Enter are refused inside the field instead of pressing the default button.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            rejected.clear();
            QTest::keyClick(fixture.edit, key);
            QCOMPARE(rejected.size(), 1);
            QCOMPARE(rejected.at(0).at(0).toString(), UNASSIGNABLE);
        }
        // Tab with Ctrl is a combination like any other: refused, and the focus stays.
        QTest::keyClick(fixture.edit, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(rejected.last().at(0).toString(), UNASSIGNABLE);
        QVERIFY(fixture.edit->hasFocus());
        QCOMPARE(accepted.size(), 0);

        // Escape only gives up focus: the dialog stays open, finished is not emitted and the value
        // is kept.
        QTest::keyClick(fixture.edit, Qt::Key_Escape);
        QVERIFY(!fixture.edit->hasFocus());
        QVERIFY(fixture.dialog.isVisible());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(fixture.edit->shortcut(), QString("Ctrl+Shift+N"));
    }

    // The notice colour stays on the field: its tooltip is drawn like any other meanwhile.
    void tooltip_keeps_its_look_during_a_notice() {
        HotkeyEdit edit;
        edit.show();
        // A plain N raises a notice, so the field is red while its tooltip is rendered.
        QTest::keyClick(&edit, Qt::Key_N);
        QCOMPARE(text_colour(edit), NOTICE_RED);

        // The tooltip image taken with the field passed in must equal one taken without any
        // widget, so the red palette does not reach the tooltip.
        const QImage look = tooltip_look(edit.toolTip(), &edit);
        QVERIFY(!look.isNull());
        QCOMPARE(look, tooltip_look(edit.toolTip()));
    }
};

QTEST_MAIN(TestHotkeyEdit)
#include "test_hotkey_edit.moc"
