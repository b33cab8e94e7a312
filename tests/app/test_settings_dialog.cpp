/*
 * Exercises the settings dialog against the real per-user QSettings store: each test writes raw
 * keys through `_raw`, builds a Settings and a SettingsDialog over it, drives the widgets the user
 * would, and then checks the widgets, the dialog's returned values and the store. `init` recreates
 * both `_raw` and `_script` before every test and `cleanup` clears them after it, so no keys or
 * recorded message boxes pass from one test to the next. The tests find widgets by object name, so
 * renaming a child in the dialog breaks them here. Message boxes are not shown on screen; they are
 * read back from `_script->boxes`.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/settings_dialog.h"
#include "services/settings.h"
#include "support/failing_autostart.h"
#include "support/log_capture.h"
#include "support/named_child.h"
#include "support/style_reach.h"
#include "support/toolbar_parts.h"
#include "widgets/color_picker.h"
#include "widgets/dialogs.h"
#include "widgets/hotkey_edit.h"
#include "widgets/toolbar.h"

namespace {

// Settings whose system autostart entry cannot be written.
// Every key of the store with its value, to prove that nothing was written.
QMap<QString, QVariant> store_contents(QSettings& store) {
    // `allKeys` returns grouped keys with their group path, such as "hotkeys/search". Comparing
    // two snapshots therefore catches any key that was added, removed or changed.
    QMap<QString, QVariant> contents;
    for (const QString& key : store.allKeys()) contents.insert(key, store.value(key));
    return contents;
}

// Clicks the real OK button, so the dialog's accept path runs as it would for a user, including
// its checks and its writes to the store.
void press_ok(SettingsDialog& dialog) {
    named_child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok)->click();
}

// Whether a line edit shows its text whole. A text too wide for it is scrolled to keep the
// cursor in view, so it is drawn differently with the cursor at its start and at its end. An
// empty field is probed with its placeholder, which is drawn in the same room.
bool shows_whole(QLineEdit* edit) {
    // The text is kept so that an empty field can be put back after its placeholder has been drawn
    // in its place.
    const QString shown = edit->text();
    if (shown.isEmpty()) edit->setText(edit->placeholderText());
    // Passing false moves the cursor without selecting anything, so the two grabs differ only in
    // how far the text is scrolled.
    edit->home(false);
    const QImage at_start = edit->grab().toImage();
    edit->end(false);
    const QImage at_end = edit->grab().toImage();
    // Only an empty field is reset. A field that had text keeps it, with its cursor left at the
    // end.
    if (shown.isEmpty()) edit->setText(shown);
    return at_start == at_end;
}

}  // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QSettings> _raw;
    // Fresh for each test, so its `boxes` holds only the message boxes the dialog asked for in
    // that test. The tests read each box's icon, title, text and parent from it.
    std::unique_ptr<dialogs::DialogScript> _script;

    // Opens the dialog as the user sees it, so focus moves can be observed.
    static void show(SettingsDialog& dialog) {
        // Waiting until the window is active makes `focusWidget` and `setFocus` behave as they
        // would for a user; without it, focus checks could see no focus at all.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

private Q_SLOTS:
    void init() {
        // This is the same native user-scope store that Settings reads: the values written here
        // show up in a Settings built afterwards.
        _raw = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME,
                                           APP_NAME);
        // Removes keys left by an earlier run, so missing keys really fall back to the defaults.
        _raw->clear();
        _script = std::make_unique<dialogs::DialogScript>();
    }

    void cleanup() {
        // Dropping the script ends the recording of boxes. Clearing the store leaves nothing
        // behind for the next test or run.
        _script.reset();
        _raw->clear();
    }

    void fields_start_from_the_store() {
        _raw->setValue("hotkeys/search", "");
        _raw->setValue("note/background_color", "#a8e6cf");
        _raw->setValue("note/width", 500);
        _raw->setValue("save_delay_ms", 1200);
        _raw->setValue("confirm_delete", false);
        // Settings is built only after the raw writes, so the writes above are the values it
        // reads.
        Settings settings;
        SettingsDialog dialog(settings);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки"));
        // No new_note key was stored, so the field shows the default combination.
        QCOMPARE(named_child<HotkeyEdit>(dialog, "new_note")->shortcut(),
                 QStringLiteral("Ctrl+Shift+N"));
        QCOMPARE(named_child<HotkeyEdit>(dialog, "toggle_visibility")->shortcut(),
                 QStringLiteral("Ctrl+Shift+H"));
        // A stored empty string means the action is off. It stays empty and is not replaced by the
        // default.
        QCOMPARE(named_child<HotkeyEdit>(dialog, "search")->shortcut(), QString());
        // The store holds "#a8e6cf"; the tooltip shows the same colour in upper case.
        QCOMPARE(named_child<ColorButton>(dialog, "backgroundColor")->toolTip(),
                 QStringLiteral("#A8E6CF"));
        QCOMPARE(named_child<ColorButton>(dialog, "textColor")->toolTip(),
                 QStringLiteral("#222222"));
        QCOMPARE(named_child<QSpinBox>(dialog, "noteWidth")->value(), 500);
        // The height was never stored, so its default of 300 appears next to the stored width of
        // 500.
        QCOMPARE(named_child<QSpinBox>(dialog, "noteHeight")->value(), 300);
        QCOMPARE(named_child<QSpinBox>(dialog, "saveDelay")->value(), 1200);
        QVERIFY(!named_child<QCheckBox>(dialog, "confirmDelete")->isChecked());
        // No autostart key is written and the box starts unchecked.
        QVERIFY(!named_child<QCheckBox>(dialog, "autostart")->isChecked());
    }

    // A screen reader says the label for its field, and Alt-free users reach the field from it.
    void every_field_is_named_by_its_label() {
        Settings settings;
        SettingsDialog dialog(settings);
        QMap<QWidget*, QString> labelled;
        // Maps each field that has a label as its buddy to that label's text. Fields that have no
        // such label are missing from the map.
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->buddy() != nullptr) labelled.insert(label->buddy(), label->text());
        }
        // noteHeight is not in this list because it has no label of its own; its accessible name
        // is checked on its own below.
        const QList<QWidget*> fields{named_child<QSpinBox>(dialog, "saveDelay"),
                                     named_child<ColorButton>(dialog, "backgroundColor"),
                                     named_child<ColorButton>(dialog, "textColor"),
                                     named_child<QSpinBox>(dialog, "fontSize"),
                                     named_child<QSpinBox>(dialog, "noteWidth"),
                                     named_child<HotkeyEdit>(dialog, "new_note"),
                                     named_child<HotkeyEdit>(dialog, "toggle_visibility"),
                                     named_child<HotkeyEdit>(dialog, "search")};
        for (QWidget* field : fields) {
            QVERIFY2(labelled.contains(field), qPrintable(field->accessibleName()));
            // For example, a label reading "Высота заметки:" pairs with the accessible name
            // "Высота заметки" plus the colon.
            QCOMPARE(labelled.value(field), field->accessibleName() + u':');
        }
        QCOMPARE(named_child<QSpinBox>(dialog, "noteHeight")->accessibleName(),
                 QStringLiteral("Высота заметки"));
        // The colour buttons say their colour, which their fill alone shows.
        QCOMPARE(named_child<ColorButton>(dialog, "textColor")->accessibleDescription(),
                 QStringLiteral("угольный"));
        // Autostart here is the login's, not Windows'.
        QCOMPARE(named_child<QCheckBox>(dialog, "autostart")->text(),
                 QStringLiteral("Запускать при входе в систему"));
    }

    void fields_line_up_in_their_column() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);

        // Every field in the column has the dialog's shared column width. The colour buttons are
        // also exactly 24 pixels high.
        QCOMPARE(named_child<QSpinBox>(dialog, "saveDelay")->width(),
                 SettingsDialog::FIELD_COLUMN_WIDTH);
        QCOMPARE(named_child<QSpinBox>(dialog, "fontSize")->width(),
                 SettingsDialog::FIELD_COLUMN_WIDTH);
        QCOMPARE(named_child<ColorButton>(dialog, "backgroundColor")->size(),
                 QSize(SettingsDialog::FIELD_COLUMN_WIDTH, 24));
        QCOMPARE(named_child<ColorButton>(dialog, "textColor")->size(),
                 QSize(SettingsDialog::FIELD_COLUMN_WIDTH, 24));
        // The size row starts level with the fields above it.
        QCOMPARE(named_child<QSpinBox>(dialog, "noteWidth")->x(),
                 named_child<QSpinBox>(dialog, "fontSize")->x());
        QCOMPARE(named_child<QSpinBox>(dialog, "noteWidth")->width(),
                 named_child<QSpinBox>(dialog, "noteHeight")->width());
        QCOMPARE(named_child<HotkeyEdit>(dialog, "search")->x(),
                 named_child<HotkeyEdit>(dialog, "new_note")->x());
    }

    // At the dialog's own size every label and every number with its unit is readable whole.
    void labels_and_numbers_show_whole() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);

        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // Word-wrapped labels can break their text over lines, so a single-line width test
            // does not apply to them.
            if (label->wordWrap()) continue;
            // The label passes when its text's advance in its own font fits the width left inside
            // its margins.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     qPrintable(label->text()));
        }
        for (QSpinBox* spin : dialog.findChildren<QSpinBox*>()) {
            spin->setValue(spin->maximum());  // the widest value
            // A spin box's shown text lives in its inner line edit, which `shows_whole` scrolls
            // and grabs.
            QVERIFY2(shows_whole(spin->findChild<QLineEdit*>()), qPrintable(spin->text()));
        }
    }

    // Each text a hotkey field shows is readable whole: the notices, the placeholder and the
    // longest combination.
    void hotkey_fields_show_every_text_whole_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("shown");
        // Each row gives a key press and the text the field must show after it. The widest
        // combination has all four modifiers.
        QTest::newRow("longest combination")
            << int(Qt::Key_PageDown)
            << (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)
            << "Ctrl+Alt+Shift+Win+PageDown";
        QTest::newRow("missing modifier") << int(Qt::Key_N) << Qt::KeyboardModifiers()
                                          << "Нужен модификатор: Ctrl, Alt, Shift или Win";
        QTest::newRow("key that cannot be assigned")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "Эту клавишу назначить нельзя";
        // Backspace clears the field. The empty expected text makes `shows_whole` probe the
        // placeholder.
        QTest::newRow("placeholder")
            << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << QString();
    }
    void hotkey_fields_show_every_text_whole() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, shown);
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        named_child<QDialogButtonBox>(dialog, "buttons")
            ->button(QDialogButtonBox::Cancel)
            ->setFocus();  // no cursor drawn

        // Each field is checked on its own, so a text that fits in one field but not in another
        // fails with that field's name.
        for (const char* action : {"new_note", "toggle_visibility", "search"}) {
            HotkeyEdit* edit = named_child<HotkeyEdit>(dialog, action);
            // The click goes straight to the field, so the field reacts to it even though Cancel
            // holds the focus.
            QTest::keyClick(edit, Qt::Key(key), modifiers);
            QCOMPARE(edit->text(), shown);
            QVERIFY2(shows_whole(edit), action);
        }
    }

    // Tab and Shift+Tab walk through the three hotkey fields and out of them; no field keeps
    // the keyboard, and none takes the key as a combination.
    void tab_moves_through_the_hotkey_fields_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift+Tab")
            << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        // Shift+Tab can also arrive as Key_Tab with Shift held down. That form has to move
        // backward as well.
        QTest::newRow("Shift+Tab reported as Tab")
            << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    }
    void tab_moves_through_the_hotkey_fields() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, forward);
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        QList<QWidget*> fields{named_child<HotkeyEdit>(dialog, "new_note"),
                               named_child<HotkeyEdit>(dialog, "toggle_visibility"),
                               named_child<HotkeyEdit>(dialog, "search")};
        // For a backward walk the list is reversed, so `fields[next]` is always the field expected
        // to take focus next.
        if (!forward) std::reverse(fields.begin(), fields.end());
        // Taken before any key press; equal shortcuts afterwards show that no field stored the key
        // as a combination.
        const QMap<QString, QString> before = dialog.shortcuts();
        fields.first()->setFocus();

        // With three fields there are three presses. The first two must land on `fields[1]` and
        // `fields[2]`, and the third must leave the group; that last step is checked after the
        // loop.
        for (qsizetype next = 1; next <= fields.size(); ++next) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
            if (next < fields.size()) QCOMPARE(QApplication::focusWidget(), fields[next]);
        }

        QVERIFY(!fields.contains(QApplication::focusWidget()));
        QCOMPARE(dialog.shortcuts(), before);
        // Shift, pressed for Shift+Tab, is refused; its notice leaves with the focus.
        for (const auto& [action, shortcut] : before.asKeyValueRange()) {
            // After focus leaves, each field shows its shortcut again and not a refusal notice.
            QCOMPARE(named_child<HotkeyEdit>(dialog, action)->text(), shortcut);
        }
    }

    void spin_boxes_keep_their_ranges_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("save delay") << "save_delay" << 200 << 5000;
        QTest::newRow("font size") << "font_size" << 8 << 72;
        QTest::newRow("width") << "width" << 160 << 2000;
        QTest::newRow("height") << "height" << 160 << 2000;
    }

    // QSpinBox clamps a value set outside its range to the nearest bound, so one step past each
    // bound must read back as that bound.
    void spin_boxes_keep_their_ranges() {
        QFETCH(QString, field);
        QFETCH(int, low);
        QFETCH(int, high);
        Settings settings;
        SettingsDialog dialog(settings);
        const QMap<QString, QSpinBox*> spins{
            {"save_delay", named_child<QSpinBox>(dialog, "saveDelay")},
            {"font_size", named_child<QSpinBox>(dialog, "fontSize")},
            {"width", named_child<QSpinBox>(dialog, "noteWidth")},
            {"height", named_child<QSpinBox>(dialog, "noteHeight")}};
        // The data rows name fields by key, and this map turns each key into its spin box.
        QSpinBox* spin = spins.value(field);

        spin->setValue(low - 1);
        QCOMPARE(spin->value(), low);
        spin->setValue(high + 1);
        QCOMPARE(spin->value(), high);
    }

    void invalid_or_duplicate_hotkeys_keep_the_dialog_open_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("search takes the new-note combination")
            << "search"
            << "Ctrl+Shift+N"
            << "Комбинация Ctrl+Shift+N назначена дважды: «Новая заметка» и «Поиск по заметкам».";
        // "shift + ctrl + n" has to be read as the same combination as Ctrl+Shift+N, so a
        // duplicate is caught whatever the spelling.
        QTest::newRow("another spelling of one combination")
            << "toggle_visibility"
            << "shift + ctrl + n"
            << "Комбинация Ctrl+Shift+N назначена дважды: «Новая заметка» и «Показать/скрыть "
               "все».";
        // The unknown modifier is reported in lower case, as 'hyper', next to the whole text.
        QTest::newRow("text edited by hand") << "search"
                                             << "Hyper+N"
                                             << "Неизвестный модификатор 'hyper' в 'Hyper+N'";
    }

    void invalid_or_duplicate_hotkeys_keep_the_dialog_open() {
        QFETCH(QString, action);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        // The bad value goes into the store before the dialog reads it, as if the store had been
        // edited by hand.
        _raw->setValue("hotkeys/" + action, stored);
        // The snapshot is taken after the bad key is written, so that key is part of the state
        // that must survive unchanged.
        const QMap<QString, QVariant> before = store_contents(*_raw);
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        // Valid changes to other fields must not be written either when a hotkey is rejected.
        named_child<QCheckBox>(dialog, "confirmDelete")->setChecked(false);
        named_child<QSpinBox>(dialog, "saveDelay")->setValue(900);

        press_ok(dialog);

        // Exactly one warning, parented to the dialog. The dialog stays open and focus goes to the
        // field at fault.
        QCOMPARE(_script->boxes.size(), 1);
        QCOMPARE(_script->boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(_script->boxes[0].title, QStringLiteral("Настройки"));
        QCOMPARE(_script->boxes[0].text, message);
        QCOMPARE(_script->boxes[0].parent, &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget(), named_child<HotkeyEdit>(dialog, action));
        QCOMPARE(store_contents(*_raw), before);
    }

    void cleared_field_switches_the_action_off() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        HotkeyEdit* search = named_child<HotkeyEdit>(dialog, "search");
        search->setFocus();
        // Backspace empties the field, which switches the search action off.
        QTest::keyClick(search, Qt::Key_Backspace);
        // With Alt held, F5 is a valid combination and replaces the default for new_note.
        QTest::keyClick(named_child<HotkeyEdit>(dialog, "new_note"), Qt::Key_F5, Qt::AltModifier);

        press_ok(dialog);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QMap<QString, QString> expected{
            {"new_note", "Alt+F5"}, {"toggle_visibility", "Ctrl+Shift+H"}, {"search", ""}};
        // The dialog returns search as an empty string and does not drop it.
        QCOMPARE(dialog.result_shortcuts(), expected);
        // The caller stores what the dialog returns: the search action stays off.
        settings.set_hotkeys(dialog.result_shortcuts());
        // A fresh Settings reports only the two actions that are on. Search is absent and does not
        // fall back to its default.
        QCOMPARE(Settings().hotkeys(),
                 (QMap<QString, QString>{{"new_note", "Alt+F5"},
                                         {"toggle_visibility", "Ctrl+Shift+H"}}));
    }

    void ok_stores_every_value() {
        Settings settings;
        SettingsDialog dialog(settings);
        named_child<QCheckBox>(dialog, "confirmDelete")->setChecked(false);
        named_child<QSpinBox>(dialog, "saveDelay")->setValue(1500);
        named_child<QSpinBox>(dialog, "fontSize")->setValue(24);
        named_child<QSpinBox>(dialog, "noteWidth")->setValue(420);
        named_child<QSpinBox>(dialog, "noteHeight")->setValue(260);

        press_ok(dialog);

        // With nothing invalid, no box is asked for.
        QVERIFY(_script->boxes.isEmpty());
        Settings reread;
        QVERIFY(!reread.confirm_delete());
        QCOMPARE(reread.save_delay_ms(), 1500);
        // The colours were not touched, so they come back as their defaults. The three sizes come
        // back as set.
        QCOMPARE(reread.note_defaults(), (NoteDefaults{"#fff4a8", "#222222", 24, 420, 260}));
        // The dialog leaves the hotkeys to its caller.
        QVERIFY(!_raw->contains("hotkeys/new_note"));
    }

    void restore_defaults_then_cancel_stores_nothing() {
        _raw->setValue("hotkeys/new_note", "Alt+N");
        _raw->setValue("hotkeys/search", "");
        _raw->setValue("note/text_color", "#123e7a");
        _raw->setValue("note/font_size", 30);
        _raw->setValue("confirm_delete", false);
        _raw->setValue("save_delay_ms", 2000);
        const QMap<QString, QVariant> before = store_contents(*_raw);
        Settings settings;
        SettingsDialog dialog(settings);
        // Checked before the restore, to show that the restore leaves the autostart box alone.
        named_child<QCheckBox>(dialog, "autostart")->setChecked(true);

        named_child<QDialogButtonBox>(dialog, "buttons")
            ->button(QDialogButtonBox::RestoreDefaults)
            ->click();

        QCOMPARE(dialog.shortcuts(), (QMap<QString, QString>{{"new_note", "Ctrl+Shift+N"},
                                                             {"toggle_visibility", "Ctrl+Shift+H"},
                                                             {"search", "Ctrl+Shift+F"}}));
        // The restored defaults are a font size of 18 and a note size of 380 × 300, with the two
        // default colours.
        QCOMPARE(dialog.note_settings(), (NoteDefaults{"#fff4a8", "#222222", 18, 380, 300}));
        QVERIFY(named_child<QCheckBox>(dialog, "confirmDelete")->isChecked());
        QCOMPARE(dialog.save_delay_ms(), 400);
        QVERIFY(named_child<QCheckBox>(dialog, "autostart")->isChecked());

        named_child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Cancel)->click();

        // Cancel writes nothing: the store matches the snapshot exactly, and autostart stays off
        // in spite of the checked box.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(store_contents(*_raw), before);
        QVERIFY(!settings.autostart_enabled());
    }

    void picked_colour_shows_at_once_and_is_stored_on_ok() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        // Counts `color_changed` emissions, to check that a single pick emits exactly once.
        QSignalSpy changed(named_child<ColorButton>(dialog, "textColor"),
                           &ColorButton::color_changed);

        named_child<ColorButton>(dialog, "textColor")->click();
        ColorPopup* popup = named_child<ColorButton>(dialog, "textColor")->popup();
        QVERIFY(popup != nullptr);
        // The popup opened from the text-colour button knows that it serves text.
        QVERIFY(popup->for_text());
        QVERIFY(popup->isVisible());
        picker_of(*popup)->swatch_buttons().at(4)->click();  // "#8A1C1C"

        // The popup closes by itself after a swatch is picked.
        QVERIFY(!popup->isVisible());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QColor>(), QColor("#8a1c1c"));
        // The fill appears at once in the button's style sheet, in lower case, while its tooltip
        // shows upper case.
        QVERIFY(named_child<ColorButton>(dialog, "textColor")
                    ->styleSheet()
                    .contains("background: #8a1c1c;"));
        QCOMPARE(named_child<ColorButton>(dialog, "textColor")->toolTip(),
                 QStringLiteral("#8A1C1C"));
        // Before OK, the pick exists only in the dialog.
        QVERIFY(!_raw->contains("note/text_color"));

        press_ok(dialog);

        // OK stores the colour in lower case.
        QCOMPARE(_raw->value("note/text_color").toString(), QStringLiteral("#8a1c1c"));
    }

    // The colour buttons' fill stays on the buttons: the palette they open and the colour
    // dialog opened from it keep their own look.
    void colour_buttons_dress_only_themselves() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        named_child<ColorButton>(dialog, "backgroundColor")->click();
        ColorPopup* palette = named_child<ColorButton>(dialog, "backgroundColor")->popup();
        // A popup built on its own and placed at the same button gives the look it has without any
        // style from the dialog.
        ColorPopup alone;
        alone.set_current(named_child<ColorButton>(dialog, "backgroundColor")->color());
        place_popup(&alone, named_child<ColorButton>(dialog, "backgroundColor"));

        // Equal images mean that the colour button's style sheet does not reach the popup it
        // opens.
        QCOMPARE(palette->grab().toImage(), alone.grab().toImage());
        // An empty list means that no part of the colour dialog opened from the picker carries a
        // style of its own.
        QCOMPARE(styled_parts_of_colour_dialog(picker_of(*palette)), QStringList());
    }

    void reopened_palette_marks_the_current_colour() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        named_child<ColorButton>(dialog, "backgroundColor")->click();
        // Picks swatch 9, which closes the popup, and then opens it again.
        picker_of(*named_child<ColorButton>(dialog, "backgroundColor")->popup())
            ->swatch_buttons()
            .at(9)
            ->click();

        named_child<ColorButton>(dialog, "backgroundColor")->click();

        const QList<QPushButton*> swatches =
            picker_of(*named_child<ColorButton>(dialog, "backgroundColor")->popup())
                ->swatch_buttons();
        // Only the picked swatch has "current" set to "true"; the first swatch is "false".
        QCOMPARE(swatches.at(9)->property("current").toString(), QStringLiteral("true"));
        QCOMPARE(swatches.at(0)->property("current").toString(), QStringLiteral("false"));
    }

    void failing_autostart_keeps_the_dialog_open_and_stores_nothing() {
        LogCapture log;
        // A Settings whose system autostart entry cannot be written, so switching autostart on
        // fails.
        FailingAutostartSettings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        named_child<QCheckBox>(dialog, "autostart")->setChecked(true);
        named_child<QCheckBox>(dialog, "confirmDelete")->setChecked(false);
        named_child<QSpinBox>(dialog, "saveDelay")->setValue(3000);

        press_ok(dialog);

        // One box and an error in the log. The dialog stays open with autostart still checked, and
        // none of the other changes reach the store.
        QCOMPARE(_script->boxes.size(), 1);
        QCOMPARE(_script->boxes[0].title, QStringLiteral("Настройки"));
        QCOMPARE(_script->boxes[0].text, QStringLiteral("Не удалось изменить автозапуск."));
        QVERIFY(log.has("error", "Failed to change autostart"));
        QVERIFY(dialog.isVisible());
        QVERIFY(named_child<QCheckBox>(dialog, "autostart")->isChecked());
        QVERIFY(store_contents(*_raw).isEmpty());

        // The failure left autostart off in the store: with the box cleared, OK goes through.
        named_child<QCheckBox>(dialog, "autostart")->setChecked(false);
        // The second OK is pressed with the autostart box cleared.
        press_ok(dialog);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The count is still 1, so the second OK raised no new box. Its save delay of 3000 reaches
        // Settings.
        QCOMPARE(_script->boxes.size(), 1);
        QCOMPARE(settings.save_delay_ms(), 3000);
    }
};

// Creates the QApplication that the widgets need and runs every private slot as a test, with
// `init` and `cleanup` around each.
QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
