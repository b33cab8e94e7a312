#pragma once

#include <QMap>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/note_manager.h"
#include "database/database.h"
#include "platform/command_channel.h"
#include "platform/quit_request.h"
#include "services/hotkeys.h"
#include "services/search_cache.h"
#include "services/settings.h"
#include "services/start_mark.h"

class QAction;
class QApplication;
class QMenu;
class QSocketNotifier;
class SearchWindow;

// The menu text of a tray entry with its hotkey in the shortcut column ("text\tshortcut").
QString menu_label(const QString& text, const QString& shortcut);

// The application controller: owns the services for the whole run, the tray icon and its menu,
// binds the hotkeys, loads the notes at start and ends the program in order. Every command is
// reached through the tray menu, a hotkey or another start of the program. Its parts stay
// inside: the note manager ("notes") and the hotkeys ("hotkeys") are its children, the tray
// menu's entries are named after their commands ("exportJson", …).
class App : public QObject {
    Q_OBJECT

public:
    explicit App(QApplication& application, std::unique_ptr<platform::HotkeyBackend> backend =
                                                platform::make_native_hotkey_backend());
    ~App() override;

    void start();
    void quit();
    // What the process ends with once quit() has run: 1 when notes were left unsaved, else 0.
    int exit_code() const { return _exit_code; }
    bool ended() const { return _quitting; }
    // Binds the stored hotkeys again, after storing `mapping` (action → shortcut) when given.
    void apply_hotkeys(const std::optional<QMap<QString, QString>>& mapping = std::nullopt);
    void open_search();
    // Runs a command that another start of the program handed in (pinvora --new-note …).
    void run_outside_command(platform::Command command);
    // Runs the command this start was given, once the start is through. The start has shown
    // the notes already, and made a note when there was none: that much is not done twice.
    void run_start_command(platform::Command command);

    // The tray menu, built with the controller: its entries run the commands.
    QMenu* tray_menu() const { return _tray_menu.get(); }
    // The tray icon once start() has shown it; null before.
    const QSystemTrayIcon* tray() const { return _tray.get(); }
    // The store and the search's copy of it. Their reads are not const: the store counts and
    // checks its connection, the copy catches up with the store.
    Database& database() { return _database; }
    StoredTexts& search_texts() { return _search_texts; }

private:
    // Tray and visibility.
    // The menu is there from the construction on; the icon shows with the start.
    void _build_tray_menu();
    void _show_tray();
    void _refresh_note_count();
    void _on_tray_activated(QSystemTrayIcon::ActivationReason reason);
    void _toggle_all_notes_visibility();
    void _show_one_and_refresh();
    void _hide_all_and_refresh();
    void _notify(const QString& title, const QString& message);
    // A problem the user must know of: a warning balloon, or a box without a tray.
    void _warn(const QString& message);
    // Saves every note; returns how many could not be written.
    int _save_all();
    // The orderly end; asks whether to try the failed saves again when `may_ask`.
    void _end(bool may_ask);
    // The end another process asked for (a signal, a quit request): nothing is asked.
    void _end_as_told(const char* reason);
    bool _ask_to_retry_saving(int unsaved);
    // Runs a tray command; a failure is logged and shown instead of reaching the event loop.
    void _run_command(const QString& name, const std::function<void()>& command);
    void _listen_for_termination_signals();
    void _listen_for_commands();
    // What the start tells about how the notes are shown: all as plain text after a start that
    // crashed, or some whose markup goes past the limits.
    void _watch_how_notes_show();
    // After each step of the start (the notes opened, the search prepared): hands freed memory
    // back, and takes the start mark away once both are through.
    void _start_step_done();

    // What each command does: the one binding of the tray's hotkey entries, the hotkeys and the
    // commands of other starts.
    std::function<void()> _command(platform::Command command);

    // Hotkey binding.
    bool _add_app_shortcut(const QString& action, const QString& shortcut,
                           std::function<void()> command);
    // Tells the user which hotkeys failed: held by other programs, or not offered by the system.
    void _warn_failed_hotkeys();
    // The warning balloon, where there is a tray; the log line stays either way.
    void _show_hotkey_warning(const QString& text);
    void _refresh_hotkey_labels();

    // Export, import and copy of the database.
    void _export_json();
    void _export_html();
    void _import_json();
    // The records of an import file, read on another thread behind a progress box that can
    // cancel it; nothing after telling the user why the file was rejected, or after a cancel.
    std::optional<std::vector<ImportedNote>> _read_import_file(const QString& path);
    void _warn_nothing_imported();
    void _backup_database();
    std::optional<std::vector<Note>> _notes_or_warn();
    QString _ask_save_path(const QString& caption, const QString& proposed_name,
                           const QString& filters);
    // Tells the user and answers true when `path` is the open database or one of its files.
    bool _refuses_live_database(const QString& path, const QString& title);
    void _export_text(const QString& caption, const QString& extension, const QString& filters,
                      const std::function<QString(const std::vector<Note>&)>& build);

    // Search.
    void _prepare_search_when_idle();
    SearchWindow* _ensure_search_window();
    void _focus_note(qint64 id);

    // Settings and About.
    void _open_settings();
    void _apply_save_delay();
    void _open_about();

    QApplication& _app;
    Settings _settings;
    Database _database;
    // The search's copy of the stored notes' texts, prepared after the start.
    StoredTexts _search_texts{_database};
    // Stands while this start opens the notes and prepares them for the search.
    StartMark _start_mark{_database.path()};
    NoteManager _manager;
    GlobalHotkeys _hotkeys;
    std::unique_ptr<QMenu> _tray_menu;
    std::unique_ptr<QSystemTrayIcon> _tray;
    // The entries whose texts carry the hotkeys.
    QMap<HotkeyAction, QAction*> _hotkey_entries;
    std::unique_ptr<SearchWindow> _search_window;
    QSocketNotifier* _termination_notifier = nullptr;
    // Windows: another process (the installer) asks the program to quit through a hidden window.
    std::unique_ptr<platform::QuitRequestListener> _quit_requests;
    // Other starts of the program hand their command to this one.
    std::unique_ptr<platform::CommandListener> _commands;
    bool _quitting = false;
    int _exit_code = 0;
    // The user has been told that the system offers no global hotkeys.
    bool _told_hotkeys_unsupported = false;
    bool _told_text_only = false;
    bool _told_stored_again = false;
    // The session asked the program to end while a question of the orderly end was open.
    bool _termination_requested = false;
    bool _notes_opened = false;
    // The store was empty at start, so the start made the first note.
    bool _made_first_note = false;
    bool _search_prepared = false;
};
