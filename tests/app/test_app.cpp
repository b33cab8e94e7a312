/*
 * Tests the application object against an emptied data folder. It covers starting with empty,
 * stored, crashed or overly nested notes, the tray menu and tooltip, global hotkeys through a fake
 * backend whose shared state the test reads and steers, commands sent by another start, and the
 * quit that saves unsaved notes. Each test builds its App through make_app, which starts from a
 * new hotkey state, while init empties the data folder before every test function. DialogScript
 * answers the dialogs and LogCapture reads the log, so no test waits on a person.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <future>

#include "app/app.h"
#include "common/markup_scan.h"
#include "common/paths.h"
#include "support/app_parts.h"
#include "support/fake_hotkey_backend.h"
#include "support/log_capture.h"
#include "support/named_child.h"
#include "support/note_fixture.h"
#include "widgets/dialogs.h"
#include "widgets/search_window.h"
#include "widgets/sticky_note.h"

namespace {
// QTEST_MAIN builds a QApplication when the widgets module is linked, so the core instance can be
// cast down to it here.
QApplication& application() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// The tray menu's entry whose text starts with `text`.
QAction* menu_entry(const App& app, const QString& text) {
    // Matched by prefix because entries with a shortcut carry it after a tab: "Поиск по заметкам"
    // finds "Поиск по заметкам\tCtrl+Shift+F". The first match wins, and nullptr comes back when
    // nothing matches.
    for (QAction* action : app.tray_menu()->actions()) {
        if (action->text().startsWith(text)) return action;
    }
    return nullptr;
}

QStringList menu_texts(QMenu* menu) {
    QStringList texts;
    // Separators have no text of their own, so they are written as "—" and the expected lists can
    // show where the menu is divided.
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? "—" : action->text());
    return texts;
}
}  // namespace

class TestApp : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeHotkeyBackend::State> _hotkey_state;

    // The App owns the backend, while the test keeps a second handle on the same state. This lets
    // it read which keys are registered and mark keys busy, even after quit.
    std::unique_ptr<App> make_app() {
        _hotkey_state = std::make_shared<FakeHotkeyBackend::State>();
        return std::make_unique<App>(application(),
                                     std::make_unique<FakeHotkeyBackend>(_hotkey_state));
    }

private Q_SLOTS:
    // QtTest calls init before every test function, so each one starts with no database file and
    // no leftover marker files.
    void init() { QDir(data_dir()).removeRecursively(); }

    void an_empty_database_starts_with_one_note() {
        auto app = make_app();
        app->start();
        // An empty store gets one note on start, and the tooltip below counts it both as stored
        // and as visible.
        QCOMPARE(notes_of(*app).windows().size(), size_t(1));
        QVERIFY(notes_of(*app).windows().list().front()->isVisible());
        QCOMPARE(app->tray()->toolTip(), QString("Pinvora — 1 заметка\nВидимых: 1"));
        app->quit();
    }

    // A start that crashed while opening the notes left its mark: this one shows every note
    // without formatting, says so once, and the start after it is back to normal.
    void after_a_start_that_crashed_notes_open_as_plain_text() {
        {
            // The inner scope closes this Database before the App opens the same file.
            Database database(default_db_path());
            database.create_note(note_with({{"content", "<p><b>жирный</b></p>"}}));
            database.create_note(note_with({{"content", "<p><i>курсив</i></p>"}}));
        }
        // Only the marker file's presence matters: the temporary QFile creates it empty and closes
        // it at the end of the statement.
        QFile(default_db_path() + ".opening").open(QIODevice::WriteOnly);
        // Told in a box, or a tray message where the system has a tray: the log has both.
        dialogs::DialogScript script;
        LogCapture log;
        // Counts the warning over everything logged since capture began, so the same lambda can
        // show that the second start adds no second warning.
        const auto told = [&log] {
            return log.lines_at("WARNING").filter("Прошлый запуск прервался").size();
        };
        {
            auto app = make_app();
            app->start();
            QCOMPARE(notes_of(*app).windows().size(), size_t(2));
            for (StickyNote* window : notes_of(*app).windows().list()) {
                // Qt's HTML export writes bold as font-weight:700 and italic as font-style:italic,
                // so their absence shows the stored markup was not applied.
                QVERIFY(!window->editor()->toHtml().contains("font-weight:700"));
                QVERIFY(!window->editor()->toHtml().contains("font-style:italic"));
            }
            QCOMPARE(told(), 1);
            // Through once the search has read every note too.
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(default_db_path() + ".opening"), 5000);
            app->quit();
        }
        // The marker is gone by now, so this start applies formatting again and the first note's
        // bold returns.
        auto app = make_app();
        app->start();
        QVERIFY(notes_of(*app).windows().list().front()->editor()->toHtml().contains(
            "font-weight:700"));
        QCOMPARE(told(), 1);
        app->quit();
    }

    void notes_past_the_markup_limits_are_told_once() {
        // One level deeper than markup::MAX_DEPTH allows, which pushes both notes holding it over
        // the limit while the third note stays within it.
        const QString deep = QString("<div>").repeated(markup::MAX_DEPTH + 1) + "x";
        qint64 first = 0;
        {
            Database database(default_db_path());
            first = database.create_note(note_with({{"content", deep}}));
            database.create_note(note_with({{"content", deep}}));
            database.create_note(note_with({{"content", "<p>обычная</p>"}}));
        }
        dialogs::DialogScript script;
        LogCapture log;
        auto app = make_app();
        app->start();
        // Told once, in a box or a tray message.
        QCOMPARE(
            log.lines_at("WARNING").filter("Оформление некоторых заметок слишком сложно").size(),
            1);
        // Beside the single summary shown to the user, each note that falls back gets its own log
        // line naming its id. That gives two lines here, and none for the ordinary note.
        QVERIFY(log.has("warning", QString("Note %1 is shown as plain text: its markup has more "
                                           "than 64 nested elements")
                                       .arg(first)));
        QCOMPARE(log.lines_at("WARNING").filter("is shown as plain text").size(), 2);
        app->quit();
    }

    void stored_notes_are_all_shown_and_none_is_created() {
        {
            Database database(default_db_path());
            // Only positions differ. Three stored notes must give exactly three windows, because
            // start creates a note only when the store is empty.
            database.create_note(note_with({{"x", 10}}));
            database.create_note(note_with({{"x", 400}}));
            database.create_note(note_with({{"x", 10}, {"y", 400}}));
        }
        auto app = make_app();
        app->start();
        QCOMPARE(notes_of(*app).windows().size(), size_t(3));
        // Hiding all and then showing one must leave exactly one visible, whatever was visible
        // before, as the tooltip shows.
        notes_of(*app).windows().list().back()->hide();
        run_tray_entry(*app, "hideAll");
        run_tray_entry(*app, "showOne");
        QCOMPARE(app->tray()->toolTip(), QString("Pinvora — 3 заметки\nВидимых: 1"));
        app->quit();
    }

    void the_tray_menu_lists_every_command() {
        auto app = make_app();
        app->start();
        // The global shortcuts appear after a tab in the entry text. "—" marks the separators that
        // menu_texts writes.
        QCOMPARE(menu_texts(app->tray()->contextMenu()),
                 QStringList({"+ Новая заметка\tCtrl+Shift+N", "Показать одну", "—",
                              "Показать/скрыть все\tCtrl+Shift+H", "Скрыть все", "—",
                              "Поиск по заметкам\tCtrl+Shift+F", "—", "Настройки", "—",
                              "Экспорт заметок (JSON)…", "Экспорт заметок (HTML)…",
                              "Импорт заметок из JSON…", "Копия базы данных…", "—", "О программе",
                              "Выход"}));
        // The search entry's own shortcut is Ctrl+F, which is not the global Ctrl+Shift+F shown in
        // its text.
        QCOMPARE(menu_entry(*app, "Поиск по заметкам")->shortcut(), QKeySequence("Ctrl+F"));
        app->quit();
    }

    void a_switched_off_hotkey_shows_no_shortcut() {
        // An empty shortcut switches that hotkey off. It is written before the App is built so
        // that start reads it.
        Settings().set_hotkeys({{"toggle_visibility", ""}});
        auto app = make_app();
        LogCapture log;
        app->start();
        // With the hotkey off, the entry has no tab and no shortcut after its text.
        QCOMPARE(menu_entry(*app, "Показать/скрыть все")->text(), QString("Показать/скрыть все"));
        QVERIFY(log.contains("Hotkey toggle_visibility is disabled"));
        // Only the two hotkeys still switched on reach the backend, and quit releases them, which
        // the empty set afterwards shows.
        QCOMPARE(_hotkey_state->registered.size(), 2);
        app->quit();
        QVERIFY(_hotkey_state->registered.isEmpty());
    }

    void busy_hotkeys_are_reported_together() {
        auto app = make_app();
        // Set after make_app, because make_app replaces the state, and before start, so the first
        // binding already meets both busy keys.
        _hotkey_state->busy = {{2 | 4, 'N'}, {2 | 4, 'F'}};
        LogCapture log;
        app->start();
        // failed() keeps the order of binding, and the log reports both keys in one line plus a
        // line per command that could not be bound.
        QCOMPARE(hotkeys_of(*app).failed(), QStringList({"Ctrl+Shift+N", "Ctrl+Shift+F"}));
        QVERIFY(log.contains("Some hotkeys are busy: Ctrl+Shift+N, Ctrl+Shift+F"));
        QVERIFY(log.contains("Hotkey new_note (Ctrl+Shift+N) is not available"));
        // Freed by the other program: no longer reported after the next binding.
        _hotkey_state->busy.clear();
        log.clear();
        // Binding again with nothing busy clears the failures and writes no new busy report.
        app->apply_hotkeys();
        QVERIFY(hotkeys_of(*app).failed().isEmpty());
        QVERIFY(!log.contains("busy"));
        app->quit();
    }

    // Where the system offers no global hotkeys, nothing holds them: the user is told that,
    // once, and not again after every binding (each close of the settings binds again).
    void unsupported_hotkeys_are_reported_once_and_truthfully() {
        Settings().set_hotkeys({{"new_note", "Ctrl+Shift+N"},
                                {"toggle_visibility", "Ctrl+Shift+H"},
                                {"search", "Ctrl+Shift+F"}});
        // A null backend is how the App is built where global hotkeys are unavailable, so
        // supported() is false before start.
        App app(application(), nullptr);
        QVERIFY(!hotkeys_of(app).supported());
        LogCapture log;
        app.start();
        // Two more bindings after the one that start makes: the warning below must still appear
        // only once.
        app.apply_hotkeys();
        app.apply_hotkeys();

        const QStringList warnings = log.lines_at("WARNING").filter("not supported");
        // The single warning names every configured shortcut in the order the settings list them.
        QCOMPARE(warnings, QStringList({"Global hotkeys are not supported on this system: "
                                        "Ctrl+Shift+N, Ctrl+Shift+H, Ctrl+Shift+F"}));
        QVERIFY(!log.contains("busy"));
        app.quit();
    }

    // The system reports a pressed hotkey by the id it was registered under.
    void the_hotkey_commands_are_bound() {
        auto app = make_app();
        app->start();
        const auto press = [&](unsigned key) {
            // id_of gives the id the fake backend registered for that key, and dispatch must
            // report the id as handled.
            QVERIFY(hotkeys_of(*app).dispatch(_hotkey_state->id_of(2 | 4, key)));
        };
        // Taken after start, so the count already includes the note created for the empty store.
        const auto before = notes_of(*app).windows().size();
        press('N');
        QCOMPARE(notes_of(*app).windows().size(), before + 1);
        press('H');
        QVERIFY(!notes_of(*app).any_visible());
        // Two notes after pressing N, and none visible after H hid them all.
        QCOMPARE(app->tray()->toolTip(), QString("Pinvora — 2 заметки\nВидимых: 0"));
        press('F');
        QVERIFY(open_search_window() != nullptr && open_search_window()->isVisible());
        app->quit();
    }

    // Another start hands its command over the real channel while the event loop runs; each
    // does what its tray entry does, and the quit ends the program the orderly way.
    void commands_from_other_starts_are_done() {
        auto app = make_app();
        app->start();
        // send_command waits for the running App to answer, and that answer needs this thread's
        // event loop. It runs on its own thread while QTRY keeps the loop turning here.
        const auto send = [](platform::Command command) {
            return std::async(std::launch::async,
                              [command] { return platform::send_command(command); });
        };
        auto delivery = send(platform::Command::new_note);
        QTRY_COMPARE(notes_of(*app).windows().size(), size_t(2));
        // get() is called only after the effect is seen, so the result is read once the command
        // has been done.
        QCOMPARE(delivery.get(), platform::Delivery::accepted);
        delivery = send(platform::Command::toggle_notes);
        QTRY_VERIFY(!notes_of(*app).any_visible());
        QCOMPARE(delivery.get(), platform::Delivery::accepted);
        delivery = send(platform::Command::search);
        QTRY_VERIFY(open_search_window() != nullptr && open_search_window()->isVisible());
        QCOMPARE(delivery.get(), platform::Delivery::accepted);
        delivery = send(platform::Command::quit);
        // The quit command ends the App itself, so this test calls no quit of its own.
        QTRY_VERIFY(app->ended());
        QCOMPARE(delivery.get(), platform::Delivery::accepted);
        QCOMPARE(app->exit_code(), 0);
        // After the end the App's database is closed, and reading through it throws. A new
        // connection still finds both notes: the one start made and the one the command added.
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, app->database().get_all_notes());
        QCOMPARE(Database(default_db_path()).get_all_notes().size(), size_t(2));
    }

    // The command a start was given runs once the start is through, except what the start did
    // already: it shows the notes, and makes the first note of an empty store.
    void a_start_command_does_not_repeat_the_start() {
        {
            auto app = make_app();
            app->start();
            // The store was empty, so start already made one note: new_note adds none, and
            // toggle_notes keeps the notes shown instead of hiding them.
            app->run_start_command(platform::Command::new_note);
            QCOMPARE(notes_of(*app).windows().size(), size_t(1));
            app->run_start_command(platform::Command::toggle_notes);
            QVERIFY(notes_of(*app).any_visible());
            app->run_start_command(platform::Command::search);
            QVERIFY(open_search_window() != nullptr && open_search_window()->isVisible());
            app->quit();
        }
        // Now the store holds that note, start makes none, and the start command's new_note adds
        // the second.
        auto app = make_app();
        app->start();
        app->run_start_command(platform::Command::new_note);
        QCOMPARE(notes_of(*app).windows().size(), size_t(2));
        app->quit();
    }

    void without_a_tray_results_show_in_a_box() {
        {
            Database database(default_db_path());
            database.create_note(note_with({{"content", "раз"}}));
            database.create_note(note_with({{"content", "два"}}));
        }
        // Windows always has a tray: the icon shows with the start, which this one leaves out.
        auto app = make_app();
        QTemporaryDir folder;
        dialogs::DialogScript script;
        // Queued file names answer the file dialogs in turn. This one chooses where the export is
        // written.
        script.file_names << folder.filePath("x.json");
        run_tray_entry(*app, "exportJson");
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes[0].title, QString("Экспорт заметок"));
        QCOMPARE(script.boxes[0].icon, QMessageBox::Information);
        app->quit();
    }

    void quitting_saves_closes_and_writes_nothing_afterwards() {
        auto app = make_app();
        app->start();
        StickyNote* window = notes_of(*app).windows().list().front();
        window->editor()->setPlainText("typed just before quit");
        LogCapture log;
        // Counted from here so that saves made during start and by typing do not count.
        const quint64 writes_before = app->database().write_count();
        app->quit();
        QVERIFY(!window->isVisible());
        // Each note written once: saving them all, closing and the end of the event loop do
        // not write every note again.
        QCOMPARE(app->database().write_count() - writes_before,
                 static_cast<quint64>(notes_of(*app).windows().size()));
        // A second backup generation exists once the quit is through.
        QVERIFY(QFile::exists(default_db_path() + ".bak.2"));
        // Saving and quitting again after the end must not log any error, even though the database
        // is closed.
        for (StickyNote* each : notes_of(*app).windows().list()) each->save_note();
        app->quit();
        QVERIFY(log.lines_at("ERROR").isEmpty());
        Database reopened(default_db_path());
        // The text typed just before the first quit reached the file.
        QVERIFY(reopened.get_all_notes().front().content.contains("typed just before quit"));
    }

    // The end writes what the windows hold unsaved, nothing else: a change another program made
    // to a note untouched here stays.
    void quitting_writes_only_unsaved_changes() {
        {
            Database database(default_db_path());
            // Three default notes: the checks below take the second row read back to be the note
            // with id 2.
            for (int index = 0; index < 3; ++index) database.create_note();
        }
        auto app = make_app();
        app->start();
        StickyNote* typed = notes_of(*app).windows().list().front();
        // A save delay of a minute keeps the timed save from writing before the quit does.
        typed->set_save_delay(60000);
        typed->editor()->setPlainText("набрано перед выходом");
        // A separate SQLite connection changes note 2 behind the App, as another program would.
        SQLite::Database(default_db_path().toStdString(), SQLite::OPEN_READWRITE)
            .exec("UPDATE notes SET content = 'другая программа' WHERE id = 2");
        const quint64 writes_before = app->database().write_count();
        app->quit();
        // One write: the typed note. Note 2, unchanged in its window, is not written back over the
        // other program's text.
        QCOMPARE(app->database().write_count() - writes_before, quint64(1));
        Database reopened(default_db_path());
        const std::vector<Note> notes = reopened.get_all_notes();
        QVERIFY(notes[0].content.contains("набрано перед выходом"));
        QCOMPARE(notes[1].content, QString("другая программа"));
    }

    void a_failing_save_does_not_stop_the_others() {
        dialogs::DialogScript script;  // no person here to read the messages and answer
        auto app = make_app();
        app->start();
        // A second note is needed so one save can fail while the other goes through.
        run_tray_entry(*app, "newNote");
        StickyNote* first = notes_of(*app).windows().list().front();
        StickyNote* second = notes_of(*app).windows().list().back();
        // The engine refuses every write of the first note, by a rule another program added.
        SQLite::Database(default_db_path().toStdString(), SQLite::OPEN_READWRITE)
            .exec("CREATE TRIGGER refuse BEFORE UPDATE ON notes WHEN OLD.id = " +
                  std::to_string(*first->record().id) +
                  " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        first->editor()->setPlainText("first is refused");
        second->editor()->setPlainText("second is saved");
        first->save_note();
        second->save_note();
        // A refused save keeps the note marked unsaved, and the second note is stored all the
        // same.
        QVERIFY(first->unsaved());
        QVERIFY(!second->unsaved());
        QVERIFY(
            app->database().get_note(*second->record().id)->content.contains("second is saved"));
        // Boxes from the failed save are cleared, so only what quit shows is counted.
        script.boxes.clear();
        app->quit();
        QCOMPARE(script.boxes.size(), 1);  // the question whether to quit anyway
        QCOMPARE(script.boxes[0].title, QString("Выход"));
        // Saving them all left one unsaved.
        QVERIFY(script.boxes[0].text.startsWith("Не удалось сохранить заметок: 1 ("));
        QCOMPARE(app->exit_code(), 1);
    }

    void a_hidden_note_chosen_in_the_search_is_shown_and_marked() {
        auto app = make_app();
        app->start();
        StickyNote* window = notes_of(*app).windows().list().front();
        // The word occurs twice, so it yields two marks in the editor.
        window->editor()->setPlainText("молоко, хлеб и ещё молоко");
        window->save_note();
        window->hide();
        app->open_search();
        SearchWindow* search = open_search_window();
        // The query differs in case from the text and still finds the one note, so the search
        // ignores case here.
        named_child<QLineEdit>(*search, "queryEdit")->setText("Молоко");
        QCOMPARE(named_child<QListWidget>(*search, "results")->count(), 1);
        Q_EMIT search->note_activated(*window->record().id);
        QVERIFY(window->isVisible());
        // Choosing the result shows the hidden window and marks each of the two occurrences.
        QCOMPARE(window->editor()->extraSelections().size(), 2);
        named_child<QLineEdit>(*search, "queryEdit")->setText("нет такого");
        // With a query that matches nothing, choosing the note again clears the earlier marks.
        Q_EMIT search->note_activated(*window->record().id);
        QVERIFY(window->editor()->extraSelections().isEmpty());
        app->quit();
    }

    void choosing_a_deleted_search_result_logs_and_changes_nothing() {
        auto app = make_app();
        app->start();
        LogCapture log;
        app->open_search();
        // No note has this id: the choice is logged and nothing else happens, as the App must go
        // on to quit normally.
        Q_EMIT open_search_window()->note_activated(9999);
        QVERIFY(log.contains("Note 9999 from search results no longer exists"));
        app->quit();
    }
};

// Creates the application and runs each private slot in turn, with init before each.
QTEST_MAIN(TestApp)
#include "test_app.moc"
