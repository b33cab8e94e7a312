/*
 * Implements the application controller, from construction through the start to the orderly end.
 * The constructor builds the tray menu, whose entries, like hotkeys and other starts, reach their
 * commands through _command and _run_command. start() listens for termination signals first, then
 * shows the tray, binds hotkeys, wires save and display warnings, and loads the notes, making one
 * when the store is empty. A start mark set before the notes open makes the next start show notes
 * as plain text unless _start_step_done or _end clears it. _end saves every note, may ask to retry
 * failed saves, closes everything and sets the exit code; _quitting guards against running it
 * twice.
 */
#include "app/app.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSocketNotifier>
#include <QThread>

#include "common/note_document.h"
#include "common/text.h"
#include "logging_config.h"
#include "platform/free_memory.h"
#include "platform/product_name.h"
#include "platform/termination_signals.h"
#include "widgets/app_icon.h"
#include "widgets/dialogs.h"
#include "widgets/search_window.h"
#include "widgets/sticky_note.h"
#include "widgets/tray_message.h"

namespace {
const ModuleLogger logger{"app.app"};
}  // namespace

// Members are built in declaration order: _settings and _database exist before _manager receives
// them, and _search_texts and _start_mark are built from _database first. The manager and hotkeys
// get this as their parent.
App::App(QApplication& application, std::unique_ptr<platform::HotkeyBackend> backend)
    : _app(application),
      _database(),
      _manager(_database, this, &_settings),
      _hotkeys(this, std::move(backend)) {
    // These names let code outside find the children by name.
    _manager.setObjectName(QStringLiteral("notes"));
    _hotkeys.setObjectName(QStringLiteral("hotkeys"));
    // Built here rather than in start(), so tray_menu() is usable right after construction, before
    // any tray icon exists.
    _build_tray_menu();
}

App::~App() = default;

void App::start() {
    // First, before the tray icon shows: a signal that arrives while the program is still
    // starting waits in the pipe until the event loop runs, instead of killing it.
    _listen_for_termination_signals();
    _listen_for_commands();
    // The tray comes before the warnings below: with a tray available, _warn shows a balloon
    // instead of a box.
    _show_tray();
    apply_hotkeys();
    // A quit through _end has saved and closed everything already.
    connect(&_app, &QCoreApplication::aboutToQuit, this, [this] {
        // When _end has run, _quitting is set and the notes are already saved and closed, so
        // nothing is saved twice.
        if (!_quitting) _save_all();
    });
    // The count of unsaved notes that _save_all returns is ignored here.
    connect(&_app, &QGuiApplication::commitDataRequest, this, &App::_save_all);
    // The user hears of failed saves once per episode, and again when saving works again.
    connect(&_manager.save_status(), &SaveStatus::failed, this, [this](const QString& cause) {
        _warn(QStringLiteral("Не удалось сохранить заметку: %1.\n"
                             "Изменения не потеряны: программа повторит попытку.")
                  .arg(cause));
    });
    connect(&_manager.save_status(), &SaveStatus::recovered, this, [this] {
        _notify(QStringLiteral("Сохранение"), QStringLiteral("Заметки снова сохраняются."));
    });
    connect(&_manager, &NoteManager::note_stored_again, this, [this] {
        if (_told_stored_again) return;
        _told_stored_again = true;
        _warn(
            QStringLiteral("Другая программа удалила заметку, в которой были несохранённые "
                           "изменения. Они сохранены как новая заметка."));
    });
    if (!_database.backup_problem().isEmpty()) _warn(_database.backup_problem());
    _watch_how_notes_show();
    // _made_first_note keeps the start command from making a second note.
    if (_manager.load_all() == 0) {
        _manager.create_note();
        _made_first_note = true;
    }
    // A termination signal answered while a warning was open has ended everything already.
    if (_quitting) return;
    _prepare_search_when_idle();
}

void App::_watch_how_notes_show() {
    // The mark is read before set() below: it reports the previous start, not this one.
    set_rich_text_allowed(!_start_mark.left_by_last_start());
    if (_start_mark.left_by_last_start()) {
        logger->warn("The last start ended while opening the notes: all notes shown as plain text");
        _warn(
            QStringLiteral("Прошлый запуск прервался, когда открывались заметки. Сейчас все "
                           "заметки показаны без оформления; сохранённые заметки не изменены, "
                           "а при следующем запуске оформление вернётся."));
        _told_text_only = true;
    }
    // Cleared by _start_step_done once the notes opened and the search is prepared, or by _end; a
    // crash before either leaves it for the next start.
    _start_mark.set();
    connect(&_manager, &NoteManager::note_shown_as_text, this, [this] {
        if (_told_text_only) return;
        _told_text_only = true;
        _warn(
            QStringLiteral("Оформление некоторых заметок слишком сложно, чтобы его показать: у "
                           "них виден только текст. Сохранённые заметки не изменятся, пока вы "
                           "их не правите."));
    });
    connect(&_manager, &NoteManager::notes_opened, this, [this] {
        _notes_opened = true;
        // Counts as one of the two steps; the other sets _search_prepared.
        _start_step_done();
    });
}

void App::_start_step_done() {
    // What the step freed goes back to the system at once, not only when the whole start is.
    platform::return_free_memory();
    // Memory is handed back after each step, but the mark goes only when both flags are set.
    if (!_notes_opened || !_search_prepared) return;
    _start_mark.clear();
}

void App::_listen_for_termination_signals() {
    // A failure to listen is logged and the start goes on without it.
    run_logged(*logger, "Failed to listen for quit requests", [this] {
        _quit_requests = platform::listen_for_quit_requests([this] {
            // From the event loop once the request's message has been answered.
            QMetaObject::invokeMethod(
                this, [this] { _end_as_told("Quit requested by another program, quitting"); },
                Qt::QueuedConnection);
        });
    });
    const int descriptor = platform::install_termination_signal_pipe();
    // Without a pipe no notifier is made, and signals never reach _end_as_told.
    if (descriptor < 0) return;
    _termination_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(_termination_notifier, &QSocketNotifier::activated, this, [this, descriptor] {
        // The pipe is emptied so the notifier stops firing for bytes already handled; a repeated
        // _end returns at once through _quitting.
        platform::drain_termination_signal_pipe(descriptor);
        _end_as_told("Termination signal received, quitting");
    });
}

void App::_end_as_told(const char* reason) {
    logger->info("{}", reason);
    // No box waits for an answer once the session or the setup program ends the program. When
    // the end is under way, the box is its question whether to try saving again: they decide.
    _termination_requested = true;
    // Closes modal boxes from the active one outward; when closing leaves the same box active, the
    // loop stops instead of spinning.
    for (QWidget* box = QApplication::activeModalWidget(); box != nullptr;) {
        box->close();
        QWidget* next = QApplication::activeModalWidget();
        box = next != box ? next : nullptr;
    }
    // Without questions; when an _end is already under way this returns at once and that _end
    // finishes.
    _end(false);
}

void App::_show_tray() {
    _tray = std::make_unique<QSystemTrayIcon>(create_app_icon());
    _refresh_note_count();
    connect(&_manager, &NoteManager::notes_changed, this, &App::_refresh_note_count);
    _tray->setContextMenu(_tray_menu.get());
    connect(_tray.get(), &QSystemTrayIcon::activated, this, &App::_on_tray_activated);
    _tray->show();
}

void App::_build_tray_menu() {
    _tray_menu = std::make_unique<QMenu>();
    QMenu* menu = _tray_menu.get();
    // Every entry runs through _run_command, so a failing command is logged and reported instead
    // of reaching the event loop.
    const auto entry = [this, menu](const QString& name, const QString& text,
                                    std::function<void()> command) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this,
                [this, text, command] { _run_command(text, command); });
        return action;
    };
    const auto member = [this](void (App::*command)()) {
        return [this, command] { (this->*command)(); };
    };
    // Remembered in _hotkey_entries so their texts can show the bound shortcuts later.
    const auto hotkey_entry = [this, &entry](const QString& name, HotkeyAction action) {
        const HotkeyActionRow& row = hotkey_action(action);
        QAction* added = entry(name, row.menu_text.toString(), _command(row.command));
        _hotkey_entries.insert(action, added);
        return added;
    };
    hotkey_entry(QStringLiteral("newNote"), HotkeyAction::new_note);
    entry(QStringLiteral("showOne"), QStringLiteral("Показать одну"),
          member(&App::_show_one_and_refresh));
    menu->addSeparator();
    hotkey_entry(QStringLiteral("toggleNotes"), HotkeyAction::toggle_visibility);
    entry(QStringLiteral("hideAll"), QStringLiteral("Скрыть все"),
          member(&App::_hide_all_and_refresh));
    menu->addSeparator();
    hotkey_entry(QStringLiteral("search"), HotkeyAction::search)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    menu->addSeparator();
    entry(QStringLiteral("settings"), QStringLiteral("Настройки"), member(&App::_open_settings));
    menu->addSeparator();
    entry(QStringLiteral("exportJson"), QStringLiteral("Экспорт заметок (JSON)…"),
          member(&App::_export_json));
    entry(QStringLiteral("exportHtml"), QStringLiteral("Экспорт заметок (HTML)…"),
          member(&App::_export_html));
    entry(QStringLiteral("importJson"), QStringLiteral("Импорт заметок из JSON…"),
          member(&App::_import_json));
    entry(QStringLiteral("copyDatabase"), QStringLiteral("Копия базы данных…"),
          member(&App::_backup_database));
    menu->addSeparator();
    entry(QStringLiteral("about"), QStringLiteral("О программе"), member(&App::_open_about));
    // Quit goes through _command, the same binding the hotkeys and other starts use.
    entry(QStringLiteral("quit"), QStringLiteral("Выход"), _command(platform::Command::quit));
}

std::function<void()> App::_command(platform::Command command) {
    switch (command) {
        case platform::Command::new_note:
            return [this] { _manager.create_note(); };
        case platform::Command::toggle_notes:
            return [this] { _toggle_all_notes_visibility(); };
        case platform::Command::search:
            return [this] { open_search(); };
        case platform::Command::quit:
            return [this] { quit(); };
    }
    // Reached only for a value outside the listed cases; the result is an empty function.
    return {};
}

void App::_run_command(const QString& name, const std::function<void()>& command) {
    if (run_logged(*logger, "Command failed: " + text_util::to_utf8(name), command)) return;
    // Shown only when run_logged reports failure.
    dialogs::warn(nullptr, QStringLiteral(PINVORA_NAME),
                  QStringLiteral("Не удалось выполнить команду.\n"
                                 "Подробности — в журнале logs/pinvora.log."));
}

void App::_refresh_note_count() {
    // notes_changed can fire before _show_tray has made the icon.
    if (!_tray) return;
    const auto& windows = _manager.windows().list();
    const auto visible = std::count_if(windows.begin(), windows.end(),
                                       [](StickyNote* window) { return window->isVisible(); });
    // Every stored note counts, also those still without a window.
    _tray->setToolTip(QStringLiteral("%1\nВидимых: %2")
                          .arg(notes_count_label(static_cast<qint64>(_manager.stored_count())))
                          .arg(visible));
}

void App::_on_tray_activated(QSystemTrayIcon::ActivationReason reason) {
    // Only a click or double click shows a note; the context click opens the menu.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        _manager.show_one();
    }
}

void App::_show_one_and_refresh() {
    _manager.show_one();
    _refresh_note_count();
}

void App::_hide_all_and_refresh() {
    _manager.hide_all();
    _refresh_note_count();
}

void App::_toggle_all_notes_visibility() {
    if (!_manager.any_visible()) {
        // show_all returns how many notes it did not open; only a nonzero count is reported.
        const std::size_t left = _manager.show_all();
        if (left > 0) {
            _notify(QStringLiteral("Показать все"),
                    QStringLiteral("Не показано заметок: %1\n"
                                   "Их слишком много, чтобы открыть все сразу: найдите нужные "
                                   "через поиск.")
                        .arg(left));
        }
    } else {
        _manager.hide_all();
    }
    _refresh_note_count();
}

void App::_notify(const QString& title, const QString& message) {
    logger->info("{}: {}", title, QString(message).replace(u'\n', u' '));
    // Without a usable tray the same text goes to a box; information balloons last 5 seconds,
    // warnings in _warn 10.
    if (_tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        show_tray_message(*_tray, QStringLiteral(PINVORA_NAME " — ") + title, message,
                          QSystemTrayIcon::Information, 5000);
        return;
    }
    dialogs::inform(nullptr, title, message);
}

void App::_warn(const QString& message) {
    logger->warn("{}", QString(message).replace(u'\n', u' '));
    if (_tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        show_tray_message(*_tray, QStringLiteral(PINVORA_NAME), message, QSystemTrayIcon::Warning,
                          10000);
        return;
    }
    dialogs::warn(nullptr, QStringLiteral(PINVORA_NAME), message);
}

int App::_save_all() {
    // A window logs its own failed write and keeps the newest values for the next one.
    const std::vector<StickyNote*> snapshot = _manager.windows().list();
    for (StickyNote* window : snapshot) window->save_note();
    return static_cast<int>(std::count_if(snapshot.begin(), snapshot.end(),
                                          [](StickyNote* window) { return window->unsaved(); }));
}

void App::quit() {
    _end(true);
}

void App::_end(bool may_ask) {
    // A second call, from a signal, the menu or aboutToQuit, does nothing.
    if (_quitting) return;
    _quitting = true;
    // Hotkeys go first, so no command starts while the notes are being saved and closed.
    _hotkeys.unregister_all();
    int unsaved = _save_all();
    // Example: 2 notes fail, the user picks retry, one saves, and the question comes again with 1;
    // picking discard leaves unsaved at 1 and the exit code at 1.
    while (unsaved > 0 && may_ask && !_termination_requested && _ask_to_retry_saving(unsaved)) {
        unsaved = _save_all();
    }
    // Ended by the session while asking: one more try, no more questions.
    if (unsaved > 0 && _termination_requested) unsaved = _save_all();
    if (unsaved > 0) {
        logger->error("Quitting with {} notes not saved: {}", unsaved,
                      _manager.save_status().cause());
    }
    // Closed only after the last save attempt, whatever its outcome.
    _manager.close_all();
    // An orderly end: the next start has no reason to distrust the notes.
    _start_mark.clear();
    _database.close();
    if (_tray) _tray->hide();
    // Notes left unsaved are a failure, also for whoever started the program.
    _exit_code = unsaved > 0 ? 1 : 0;
    // Not quit(), which a window may refuse: every loop ends, nested ones (an open box) too.
    // Without a running loop there is nothing to end, and exit() would make the next loop
    // return at once.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

bool App::_ask_to_retry_saving(int unsaved) {
    const QString question =
        QStringLiteral(
            "Не удалось сохранить заметок: %1 (%2).\n"
            "Повторить попытку или выйти? Несохранённые изменения будут потеряны.")
            .arg(unsaved)
            .arg(_manager.save_status().cause());
    // True only for Retry; closing the box any other way counts as quitting without saving.
    return dialogs::ask_retry_or_discard(nullptr, QStringLiteral("Выход"), question,
                                         QStringLiteral("Выйти без сохранения")) ==
           QMessageBox::Retry;
}
