/*
 * Tests the tray commands that export, import, copy the database and open the settings, driving
 * each through scripted file dialogs, questions and message boxes. Every test function gets a
 * fresh App from init, built on an emptied data folder, cleared settings, a new temporary folder
 * for output files and a new fake hotkey state, and cleanup quits it and destroys it. The App is
 * not started in init, so a test that needs the first note or the hotkeys calls start itself. A
 * test that leaves start out works on an empty store. The settings tests reach into the modal
 * dialog through a zero-delay timer that fires once its event loop runs.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/app.h"
#include "app/settings_dialog.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "services/database_copy.h"
#include "services/export_document.h"
#include "services/import_record.h"
#include "support/app_parts.h"
#include "support/fake_hotkey_backend.h"
#include "support/named_child.h"
#include "widgets/dialogs.h"
#include "widgets/hotkey_edit.h"
#include "widgets/sticky_note.h"

namespace {
QApplication& application() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// A file that cannot be opened reads as an empty array, so a comparison with expected content
// fails rather than throwing.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `act` on the settings dialog once it is shown modally, then lets it finish.
void when_settings_dialog_opens(std::function<void(SettingsDialog&)> act) {
    // A modal dialog's exec runs its own event loop, and the timer fires inside it. This must be
    // set up before the tray entry that blocks in exec.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        // When the dialog is not the active modal widget yet, the check is queued again until it
        // is.
        if (dialog == nullptr) return when_settings_dialog_opens(act);
        act(*dialog);
    });
}
}  // namespace

// The tray commands for export, import, the copy of the database and the settings, each
// answered through scripted dialogs. There is no system tray here, so results show in boxes.
class TestAppCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _files;
    // Rebuilt in init and destroyed in cleanup, so one test's windows and database never carry
    // into the next.
    std::unique_ptr<App> _app;
    // Shared with the fake backend inside _app, so tests read which hotkeys are registered.
    std::shared_ptr<FakeHotkeyBackend::State> _hotkeys;

    App& app() { return *_app; }
    QString file(const QString& name) const { return _files->filePath(name); }

private Q_SLOTS:
    void init() {
        QDir(data_dir()).removeRecursively();
        // The settings live apart from the data folder, so they are cleared too, and the hotkeys
        // start at their defaults.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME, APP_NAME).clear();
        _files = std::make_unique<QTemporaryDir>();
        _hotkeys = std::make_shared<FakeHotkeyBackend::State>();
        _app = std::make_unique<App>(application(), std::make_unique<FakeHotkeyBackend>(_hotkeys));
    }
    void cleanup() {
        // Quit comes before destruction, so the App ends the orderly way even when a test never
        // started it.
        app().quit();
        _app.reset();
    }

    void exports_of_an_empty_database_ask_for_no_file() {
        dialogs::DialogScript script;
        // The App was not started, so the store is empty: neither export asks for a file, and each
        // answers with a box instead.
        run_tray_entry(app(), "exportJson");
        run_tray_entry(app(), "exportHtml");
        QVERIFY(script.file_dialogs.isEmpty());
        QCOMPARE(script.boxes.size(), 2);
        QCOMPARE(script.boxes[0].title, QString("Pinvora"));
        QCOMPARE(script.boxes[0].text, QString("Заметок нет — выгружать нечего."));
    }

    void the_database_copy_is_offered_even_without_notes() {
        dialogs::DialogScript script;
        // Copying works on an empty store as well and must still ask where to write.
        script.file_names << file("copy.db");
        run_tray_entry(app(), "copyDatabase");
        QCOMPARE(script.file_dialogs, QStringList("Копия базы данных"));
        // The copy opens as a database of its own, with no notes.
        Database copy(file("copy.db"));
        QVERIFY(copy.get_all_notes().empty());
        QCOMPARE(script.boxes.last().title, QString("Копия базы данных"));
        QCOMPARE(script.boxes.last().text, "Сохранено:\n" + file("copy.db"));
    }

    void a_failed_copy_is_shown_and_changes_nothing() {
        app().start();
        QFile not_a_database(file("foreign.db"));
        QVERIFY(not_a_database.open(QIODevice::WriteOnly));
        // A file of the right name but not a database, whose bytes must survive the failed copy.
        not_a_database.write(QByteArray(2048, 'z'));
        not_a_database.close();
        dialogs::DialogScript script;
        script.file_names << file("foreign.db");
        run_tray_entry(app(), "copyDatabase");
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes[0].icon, QMessageBox::Warning);
        QVERIFY(script.boxes[0].text.startsWith("Не удалось создать копию:\n"));
        QCOMPARE(read_file(file("foreign.db")), QByteArray(2048, 'z'));
        // The one note start created is still there, so the failure did not reach the open
        // database.
        QCOMPARE(app().database().get_all_notes().size(), size_t(1));
    }

    void cancelling_any_dialog_does_nothing() {
        app().start();
        // No file names are queued, so every file dialog comes back cancelled.
        dialogs::DialogScript script;
        run_tray_entry(app(), "exportJson");
        run_tray_entry(app(), "exportHtml");
        run_tray_entry(app(), "importJson");
        run_tray_entry(app(), "copyDatabase");
        // All four commands asked for a file, and none then showed a box or wrote anything into
        // the temporary folder.
        QCOMPARE(script.file_dialogs.size(), 4);
        QVERIFY(script.boxes.isEmpty());
        QCOMPARE(QDir(_files->path()).entryList(QDir::Files), QStringList());
    }

    void export_then_import_adds_the_notes_beside_the_others() {
        app().start();
        // Start made one note and this adds a second, so the export holds two.
        run_tray_entry(app(), "newNote");
        dialogs::DialogScript script;
        script.file_names << file("notes.json");
        run_tray_entry(app(), "exportJson");
        QCOMPARE(script.boxes.last().title, QString("Экспорт заметок"));
        QCOMPARE(script.boxes.last().text, "Сохранено заметок: 2\n" + file("notes.json"));
        // The JSON file begins with its format key, indented by two spaces.
        QVERIFY(QString::fromUtf8(read_file(file("notes.json"))).startsWith("{\n  \"format\""));

        script.file_names << file("notes.json");
        // Answering No to the import question must leave the notes as they are.
        script.answers << QMessageBox::No;
        run_tray_entry(app(), "importJson");
        QCOMPARE(
            script.boxes.last().text,
            QString("Добавить заметок из файла: 2?\nСуществующие заметки останутся на месте."));
        QCOMPARE(notes_of(app()).windows().size(), size_t(2));

        script.file_names << file("notes.json");
        script.answers << QMessageBox::Yes;
        run_tray_entry(app(), "importJson");
        // Yes adds both exported notes beside the two present: four windows.
        QCOMPARE(notes_of(app()).windows().size(), size_t(4));
        QCOMPARE(script.boxes.last().title, QString("Импорт заметок"));
        QCOMPARE(script.boxes.last().text, QString("Добавлено заметок: 2"));
    }

    void html_export_writes_the_page() {
        app().start();
        dialogs::DialogScript script;
        script.file_names << file("notes.html");
        run_tray_entry(app(), "exportHtml");
        QCOMPARE(script.file_dialogs, QStringList("Экспорт заметок в HTML"));
        // The page begins with an HTML5 doctype line.
        QVERIFY(read_file(file("notes.html")).startsWith("<!DOCTYPE html>\n"));
        QCOMPARE(script.boxes.last().text, "Сохранено заметок: 1\n" + file("notes.html"));
    }

    void an_export_that_cannot_be_written_is_shown() {
        app().start();
        dialogs::DialogScript script;
        // The folder does not exist, so writing fails and the failure shows in a box.
        script.file_names << file("missing-folder/notes.json");
        run_tray_entry(app(), "exportJson");
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes[0].title, QString("Экспорт заметок"));
        QVERIFY(script.boxes[0].text.startsWith("Не удалось сохранить файл:\n"));
    }

    void the_open_database_is_never_a_target_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("suffix");
        // Each suffix is appended to the database path. "" is the database file itself, and "-wal"
        // and "-shm" are the SQLite companion files of write-ahead logging.
        QTest::newRow("JSON onto the database") << "json"
                                                << "";
        QTest::newRow("HTML onto the engine's log") << "html"
                                                    << "-wal";
        QTest::newRow("copy onto the shared memory") << "copy"
                                                     << "-shm";
        // This row takes another route: a link elsewhere that resolves to the database.
        QTest::newRow("copy onto a link to the database") << "copy"
                                                          << "link";
    }

    void the_open_database_is_never_a_target() {
        QFETCH(QString, command);
        QFETCH(QString, suffix);
        app().start();
        QString target = default_db_path() + suffix;
        if (suffix == "link") {
            target = file("looks-harmless.db");
            // The link lives in the temporary folder and points at the open database, so only a
            // check on what the path resolves to can catch it.
            QVERIFY(QFile::link(default_db_path(), target));
        }
        const QByteArray before = read_file(default_db_path());
        dialogs::DialogScript script;
        script.file_names << target;
        if (command == "json") run_tray_entry(app(), "exportJson");
        if (command == "html") run_tray_entry(app(), "exportHtml");
        if (command == "copy") run_tray_entry(app(), "copyDatabase");
        // The command stops before writing and says so in one box. The database bytes and its note
        // count stay as they were.
        QCOMPARE(script.boxes.size(), 1);
        QVERIFY(script.boxes[0].text.startsWith(
            "Это файл открытой базы заметок, в него записывать нельзя:\n"));
        QCOMPARE(read_file(default_db_path()), before);
        QCOMPARE(app().database().get_all_notes().size(), std::size_t(1));
    }

    // Cancelled while the file is read: no question, no message, no note.
    void a_cancelled_reading_adds_nothing() {
        app().start();
        // Five default notes, written as a valid export so that only the cancel stops the import.
        write_text(file("notes.json"), export_json_text(build_export(std::vector<Note>(5))));
        dialogs::DialogScript script;
        script.file_names << file("notes.json");
        script.answers << QMessageBox::Yes;
        // The progress dialog reports itself cancelled, so reading the file ends before the import
        // question.
        script.cancel_progress = true;
        run_tray_entry(app(), "importJson");
        // Only the reading step was shown. The queued Yes goes unused, and no note is added.
        QCOMPARE(script.progress_labels, QStringList("Чтение файла…"));
        QVERIFY(script.boxes.isEmpty());
        QCOMPARE(app().database().get_all_notes().size(), size_t(1));
        QCOMPARE(notes_of(app()).windows().size(), size_t(1));
    }

    // An import opens windows like the start: the newest within the windows' limit, and the
    // user is told where the rest are only when some stayed without a window.
    void an_import_beyond_the_limit_says_where_the_rest_are() {
        app().start();
        // Lowered so a small import crosses the limit on how many windows open at once.
        notes_of(app()).set_opened_at_once_limit(5);
        // The spy waits for the signal that the opening of windows is done, which may come after
        // the command returns.
        QSignalSpy opened_all(&notes_of(app()), &NoteManager::notes_opened);
        const std::size_t count = 8;
        write_text(file("notes.json"), export_json_text(build_export(std::vector<Note>(count))));
        dialogs::DialogScript script;
        script.file_names << file("notes.json");
        script.answers << QMessageBox::Yes;
        run_tray_entry(app(), "importJson");
        QTRY_COMPARE(opened_all.size(), 1);
        // Eight imported plus the one from start. Nine notes and five windows leave four without a
        // window, as the message says.
        QCOMPARE(app().database().get_all_notes().size(), count + 1);
        QCOMPARE(notes_of(app()).windows().size(), size_t(5));
        QCOMPARE(script.boxes.last().title, QString("Импорт заметок"));
        QCOMPARE(script.boxes.last().text,
                 QString("Добавлено заметок: 8\nНе показано заметок: 4\nИх слишком много, чтобы "
                         "открыть все сразу: найдите нужные через поиск."));
        const qint64 last = *app().database().get_all_notes().back().id;
        // The last note read back has a window, which fits the newest notes being opened first.
        QVERIFY(notes_of(app()).windows().value(last) != nullptr);
    }

    // "Show all" opens windows for the newest notes while there is room, and says where the
    // rest are.
    void show_all_beyond_the_limit_says_where_the_rest_are() {
        app().start();
        const std::size_t count = 61;
        // A limit of one keeps the import of 61 notes from opening windows for all of them.
        notes_of(app()).set_opened_at_once_limit(1);
        notes_of(app()).import_notes(std::vector<ImportedNote>(count));
        // Raised to three before showing all. One window is hidden, so the toggle shows rather
        // than hides.
        notes_of(app()).set_opened_at_once_limit(3);
        notes_of(app()).windows().list().front()->hide();
        dialogs::DialogScript script;
        QSignalSpy opened_all(&notes_of(app()), &NoteManager::notes_opened);
        run_tray_entry(app(), "toggleNotes");
        QTRY_COMPARE(opened_all.size(), 1);
        // 61 imported plus the first note make 62. Three windows leave 59 unshown, which is count
        // - 2.
        QCOMPARE(notes_of(app()).windows().size(), size_t(3));
        QCOMPARE(script.boxes.last().title, QString("Показать все"));
        QCOMPARE(script.boxes.last().text,
                 QString("Не показано заметок: %1\nИх слишком много, чтобы открыть все сразу: "
                         "найдите нужные через поиск.")
                     .arg(count - 2));
    }

    void a_file_that_is_no_export_is_rejected() {
        app().start();
        QFile other(file("other.json"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // Valid JSON with a notes list, but the format value is not the expected one, so the file
        // is refused with no note added.
        other.write(R"({"format": "something else", "notes": []})");
        other.close();
        dialogs::DialogScript script;
        script.file_names << file("other.json");
        run_tray_entry(app(), "importJson");
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes[0].title, QString("Импорт заметок"));
        QCOMPARE(script.boxes[0].text, QString("Это не файл экспорта Pinvora."));
        QCOMPARE(notes_of(app()).windows().size(), size_t(1));
    }

    void settings_release_hotkeys_while_open_and_push_the_save_delay() {
        app().start();
        run_tray_entry(app(), "newNote");
        // Start and the added note leave the three default hotkeys registered.
        QCOMPARE(_hotkeys->registered.size(), 3);
        int registered_while_open = -1;
        when_settings_dialog_opens([&](SettingsDialog& dialog) {
            // Read while the dialog is open: the hotkeys are released then, so the edit fields can
            // take those keys.
            registered_while_open = _hotkeys->registered.size();
            named_child<QSpinBox>(dialog, "saveDelay")->setValue(1500);
            named_child<HotkeyEdit>(dialog, "search")->set_shortcut("");
            // Clicking OK saves a delay of 1500 and switches the search hotkey off.
            named_child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok)->click();
        });
        run_tray_entry(app(), "settings");
        QCOMPARE(registered_while_open, 0);
        // After OK, two hotkeys are bound again, the search entry lost its shortcut text, and
        // every open window took the new save delay.
        QCOMPARE(_hotkeys->registered.size(), 2);
        QCOMPARE(tray_entry(app(), "search")->text(), QString("Поиск по заметкам"));
        for (StickyNote* window : notes_of(app()).windows().list())
            QCOMPARE(window->save_delay(), 1500);
    }

    void cancelled_settings_bind_the_hotkeys_again() {
        app().start();
        when_settings_dialog_opens([](SettingsDialog& dialog) {
            // This change must be dropped, because the dialog is cancelled.
            named_child<HotkeyEdit>(dialog, "new_note")->set_shortcut("");
            named_child<QDialogButtonBox>(dialog, "buttons")
                ->button(QDialogButtonBox::Cancel)
                ->click();
        });
        run_tray_entry(app(), "settings");
        // Cancel binds all three hotkeys again, and the stored setting keeps new_note's default.
        QCOMPARE(_hotkeys->registered.size(), 3);
        QCOMPARE(Settings().hotkeys().value("new_note"), QString("Ctrl+Shift+N"));
    }
};

// Creates the application and runs each private slot, wrapped in init and cleanup.
QTEST_MAIN(TestAppCommands)
#include "test_app_commands.moc"
