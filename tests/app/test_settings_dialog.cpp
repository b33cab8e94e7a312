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
#include "support/style_reach.h"
#include "widgets/color_picker.h"
#include "widgets/dialogs.h"
#include "widgets/hotkey_edit.h"
#include "widgets/toolbar.h"

namespace {

// Settings whose system autostart entry cannot be written.
// Every key of the store with its value, to prove that nothing was written.
QMap<QString, QVariant> store_contents(QSettings& store) {
    QMap<QString, QVariant> contents;
    for (const QString& key : store.allKeys()) contents.insert(key, store.value(key));
    return contents;
}

void press_ok(SettingsDialog& dialog) {
    dialog.buttons->button(QDialogButtonBox::Ok)->click();
}

// Whether a line edit shows its text whole. A text too wide for it is scrolled to keep the
// cursor in view, so it is drawn differently with the cursor at its start and at its end. An
// empty field is probed with its placeholder, which is drawn in the same room.
bool shows_whole(QLineEdit* edit) {
    const QString shown = edit->text();
    if (shown.isEmpty()) edit->setText(edit->placeholderText());
    edit->home(false);
    const QImage at_start = edit->grab().toImage();
    edit->end(false);
    const QImage at_end = edit->grab().toImage();
    if (shown.isEmpty()) edit->setText(shown);
    return at_start == at_end;
}

}  // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QSettings> _raw;
    std::unique_ptr<dialogs::DialogScript> _script;

    // Opens the dialog as the user sees it, so focus moves can be observed.
    static void show(SettingsDialog& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

private Q_SLOTS:
    void init() {
        _raw = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME,
                                           APP_NAME);
        _raw->clear();
        _script = std::make_unique<dialogs::DialogScript>();
    }

    void cleanup() {
        _script.reset();
        _raw->clear();
    }

    void fields_start_from_the_store() {
        _raw->setValue("hotkeys/search", "");
        _raw->setValue("note/background_color", "#a8e6cf");
        _raw->setValue("note/width", 500);
        _raw->setValue("save_delay_ms", 1200);
        _raw->setValue("confirm_delete", false);
        Settings settings;
        SettingsDialog dialog(settings);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки"));
        QCOMPARE(dialog.hotkey_edit("new_note")->shortcut(), QStringLiteral("Ctrl+Shift+N"));
        QCOMPARE(dialog.hotkey_edit("toggle_visibility")->shortcut(),
                 QStringLiteral("Ctrl+Shift+H"));
        QCOMPARE(dialog.hotkey_edit("search")->shortcut(), QString());
        QCOMPARE(dialog.background_button->toolTip(), QStringLiteral("#A8E6CF"));
        QCOMPARE(dialog.text_button->toolTip(), QStringLiteral("#222222"));
        QCOMPARE(dialog.width_spin->value(), 500);
        QCOMPARE(dialog.height_spin->value(), 300);
        QCOMPARE(dialog.save_delay_spin->value(), 1200);
        QVERIFY(!dialog.confirm_delete->isChecked());
        QVERIFY(!dialog.autostart->isChecked());
    }

    // A screen reader says the label for its field, and Alt-free users reach the field from it.
    void every_field_is_named_by_its_label() {
        Settings settings;
        SettingsDialog dialog(settings);
        QMap<QWidget*, QString> labelled;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->buddy() != nullptr) labelled.insert(label->buddy(), label->text());
        }
        const QList<QWidget*> fields{dialog.save_delay_spin,
                                     dialog.background_button,
                                     dialog.text_button,
                                     dialog.font_size_spin,
                                     dialog.width_spin,
                                     dialog.hotkey_edit("new_note"),
                                     dialog.hotkey_edit("toggle_visibility"),
                                     dialog.hotkey_edit("search")};
        for (QWidget* field : fields) {
            QVERIFY2(labelled.contains(field), qPrintable(field->accessibleName()));
            QCOMPARE(labelled.value(field), field->accessibleName() + u':');
        }
        QCOMPARE(dialog.height_spin->accessibleName(), QStringLiteral("Высота заметки"));
        // The colour buttons say their colour, which their fill alone shows.
        QCOMPARE(dialog.text_button->accessibleDescription(), QStringLiteral("угольный"));
        // Autostart here is the login's, not Windows'.
        QCOMPARE(dialog.autostart->text(), QStringLiteral("Запускать при входе в систему"));
    }

    void fields_line_up_in_their_column() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);

        QCOMPARE(dialog.save_delay_spin->width(), SettingsDialog::FIELD_COLUMN_WIDTH);
        QCOMPARE(dialog.font_size_spin->width(), SettingsDialog::FIELD_COLUMN_WIDTH);
        QCOMPARE(dialog.background_button->size(), QSize(SettingsDialog::FIELD_COLUMN_WIDTH, 24));
        QCOMPARE(dialog.text_button->size(), QSize(SettingsDialog::FIELD_COLUMN_WIDTH, 24));
        // The size row starts level with the fields above it.
        QCOMPARE(dialog.width_spin->x(), dialog.font_size_spin->x());
        QCOMPARE(dialog.width_spin->width(), dialog.height_spin->width());
        QCOMPARE(dialog.hotkey_edit("search")->x(), dialog.hotkey_edit("new_note")->x());
    }

    // At the dialog's own size every label and every number with its unit is readable whole.
    void labels_and_numbers_show_whole() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);

        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->wordWrap()) continue;
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     qPrintable(label->text()));
        }
        for (QSpinBox* spin : dialog.findChildren<QSpinBox*>()) {
            spin->setValue(spin->maximum());  // the widest value
            QVERIFY2(shows_whole(spin->findChild<QLineEdit*>()), qPrintable(spin->text()));
        }
    }

    // Each text a hotkey field shows is readable whole: the notices, the placeholder and the
    // longest combination.
    void hotkey_fields_show_every_text_whole_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("shown");
        QTest::newRow("longest combination")
            << int(Qt::Key_PageDown)
            << (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)
            << "Ctrl+Alt+Shift+Win+PageDown";
        QTest::newRow("missing modifier") << int(Qt::Key_N) << Qt::KeyboardModifiers()
                                          << "Нужен модификатор: Ctrl, Alt, Shift или Win";
        QTest::newRow("key that cannot be assigned")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "Эту клавишу назначить нельзя";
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
        dialog.buttons->button(QDialogButtonBox::Cancel)->setFocus();  // no cursor drawn

        for (const char* action : {"new_note", "toggle_visibility", "search"}) {
            HotkeyEdit* edit = dialog.hotkey_edit(action);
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
        QList<QWidget*> fields{dialog.hotkey_edit("new_note"),
                               dialog.hotkey_edit("toggle_visibility"),
                               dialog.hotkey_edit("search")};
        if (!forward) std::reverse(fields.begin(), fields.end());
        const QMap<QString, QString> before = dialog.shortcuts();
        fields.first()->setFocus();

        for (qsizetype next = 1; next <= fields.size(); ++next) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
            if (next < fields.size()) QCOMPARE(QApplication::focusWidget(), fields[next]);
        }

        QVERIFY(!fields.contains(QApplication::focusWidget()));
        QCOMPARE(dialog.shortcuts(), before);
        // Shift, pressed for Shift+Tab, is refused; its notice leaves with the focus.
        for (const auto& [action, shortcut] : before.asKeyValueRange()) {
            QCOMPARE(dialog.hotkey_edit(action)->text(), shortcut);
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

    void spin_boxes_keep_their_ranges() {
        QFETCH(QString, field);
        QFETCH(int, low);
        QFETCH(int, high);
        Settings settings;
        SettingsDialog dialog(settings);
        const QMap<QString, QSpinBox*> spins{{"save_delay", dialog.save_delay_spin},
                                             {"font_size", dialog.font_size_spin},
                                             {"width", dialog.width_spin},
                                             {"height", dialog.height_spin}};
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
        QTest::newRow("another spelling of one combination")
            << "toggle_visibility"
            << "shift + ctrl + n"
            << "Комбинация Ctrl+Shift+N назначена дважды: «Новая заметка» и «Показать/скрыть "
               "все».";
        QTest::newRow("text edited by hand") << "search"
                                             << "Hyper+N"
                                             << "Неизвестный модификатор 'hyper' в 'Hyper+N'";
    }

    void invalid_or_duplicate_hotkeys_keep_the_dialog_open() {
        QFETCH(QString, action);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        _raw->setValue("hotkeys/" + action, stored);
        const QMap<QString, QVariant> before = store_contents(*_raw);
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        dialog.confirm_delete->setChecked(false);
        dialog.save_delay_spin->setValue(900);

        press_ok(dialog);

        QCOMPARE(_script->boxes.size(), 1);
        QCOMPARE(_script->boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(_script->boxes[0].title, QStringLiteral("Настройки"));
        QCOMPARE(_script->boxes[0].text, message);
        QCOMPARE(_script->boxes[0].parent, &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget(), dialog.hotkey_edit(action));
        QCOMPARE(store_contents(*_raw), before);
    }

    void cleared_field_switches_the_action_off() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        HotkeyEdit* search = dialog.hotkey_edit("search");
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClick(dialog.hotkey_edit("new_note"), Qt::Key_F5, Qt::AltModifier);

        press_ok(dialog);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QMap<QString, QString> expected{
            {"new_note", "Alt+F5"}, {"toggle_visibility", "Ctrl+Shift+H"}, {"search", ""}};
        QCOMPARE(dialog.result_shortcuts(), expected);
        // The caller stores what the dialog returns: the search action stays off.
        settings.set_hotkeys(dialog.result_shortcuts());
        QCOMPARE(Settings().hotkeys(),
                 (QMap<QString, QString>{{"new_note", "Alt+F5"},
                                         {"toggle_visibility", "Ctrl+Shift+H"}}));
    }

    void ok_stores_every_value() {
        Settings settings;
        SettingsDialog dialog(settings);
        dialog.confirm_delete->setChecked(false);
        dialog.save_delay_spin->setValue(1500);
        dialog.font_size_spin->setValue(24);
        dialog.width_spin->setValue(420);
        dialog.height_spin->setValue(260);

        press_ok(dialog);

        QVERIFY(_script->boxes.isEmpty());
        Settings reread;
        QVERIFY(!reread.confirm_delete());
        QCOMPARE(reread.save_delay_ms(), 1500);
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
        dialog.autostart->setChecked(true);

        dialog.buttons->button(QDialogButtonBox::RestoreDefaults)->click();

        QCOMPARE(dialog.shortcuts(), (QMap<QString, QString>{{"new_note", "Ctrl+Shift+N"},
                                                             {"toggle_visibility", "Ctrl+Shift+H"},
                                                             {"search", "Ctrl+Shift+F"}}));
        QCOMPARE(dialog.note_settings(), (NoteDefaults{"#fff4a8", "#222222", 18, 380, 300}));
        QVERIFY(dialog.confirm_delete->isChecked());
        QCOMPARE(dialog.save_delay_ms(), 400);
        QVERIFY(dialog.autostart->isChecked());

        dialog.buttons->button(QDialogButtonBox::Cancel)->click();

        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(store_contents(*_raw), before);
        QVERIFY(!settings.autostart_enabled());
    }

    void picked_colour_shows_at_once_and_is_stored_on_ok() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        QSignalSpy changed(dialog.text_button, &ColorButton::color_changed);

        dialog.text_button->click();
        ColorPopup* popup = dialog.text_button->popup();
        QVERIFY(popup != nullptr);
        QVERIFY(popup->for_text());
        QVERIFY(popup->isVisible());
        popup->picker->swatch_buttons().at(4)->click();  // "#8A1C1C"

        QVERIFY(!popup->isVisible());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QColor>(), QColor("#8a1c1c"));
        QVERIFY(dialog.text_button->styleSheet().contains("background: #8a1c1c;"));
        QCOMPARE(dialog.text_button->toolTip(), QStringLiteral("#8A1C1C"));
        QVERIFY(!_raw->contains("note/text_color"));

        press_ok(dialog);

        QCOMPARE(_raw->value("note/text_color").toString(), QStringLiteral("#8a1c1c"));
    }

    // The colour buttons' fill stays on the buttons: the palette they open and the colour
    // dialog opened from it keep their own look.
    void colour_buttons_dress_only_themselves() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        dialog.background_button->click();
        ColorPopup* palette = dialog.background_button->popup();
        ColorPopup alone;
        alone.set_current(dialog.background_button->color());
        place_popup(&alone, dialog.background_button);

        QCOMPARE(palette->grab().toImage(), alone.grab().toImage());
        QCOMPARE(styled_parts_of_colour_dialog(palette->picker), QStringList());
    }

    void reopened_palette_marks_the_current_colour() {
        Settings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        dialog.background_button->click();
        dialog.background_button->popup()->picker->swatch_buttons().at(9)->click();

        dialog.background_button->click();

        const QList<QPushButton*> swatches =
            dialog.background_button->popup()->picker->swatch_buttons();
        QCOMPARE(swatches.at(9)->property("current").toString(), QStringLiteral("true"));
        QCOMPARE(swatches.at(0)->property("current").toString(), QStringLiteral("false"));
    }

    void failing_autostart_keeps_the_dialog_open_and_stores_nothing() {
        LogCapture log;
        FailingAutostartSettings settings;
        SettingsDialog dialog(settings);
        show(dialog);
        dialog.autostart->setChecked(true);
        dialog.confirm_delete->setChecked(false);
        dialog.save_delay_spin->setValue(3000);

        press_ok(dialog);

        QCOMPARE(_script->boxes.size(), 1);
        QCOMPARE(_script->boxes[0].title, QStringLiteral("Настройки"));
        QCOMPARE(_script->boxes[0].text, QStringLiteral("Не удалось изменить автозапуск."));
        QVERIFY(log.has("error", "Failed to change autostart"));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.autostart->isChecked());
        QVERIFY(store_contents(*_raw).isEmpty());

        // The failure left autostart off in the store: with the box cleared, OK goes through.
        dialog.autostart->setChecked(false);
        press_ok(dialog);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(_script->boxes.size(), 1);
        QCOMPARE(settings.save_delay_ms(), 3000);
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
