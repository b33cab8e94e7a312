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
// reached through the tray menu or a hotkey.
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

    QApplication& app;
    Settings settings;
    Database database;
    // The search's copy of the stored notes' texts, prepared after the start.
    StoredTexts search_texts{database};
    // Stands while this start opens the notes and prepares them for the search.
    StartMark start_mark{database.path()};
    NoteManager manager;
    std::unique_ptr<QSystemTrayIcon> tray;
    GlobalHotkeys hotkeys;

private:
    // The tests run the commands without a person at the tray.
    friend class TestApp;
    friend class TestAppCommands;

    // Tray and visibility.
    void _setup_tray();
    QMenu* _build_tray_menu();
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
    // Takes the start mark away once the notes are open and prepared for the search.
    void _clear_start_mark_when_through();

    // Hotkey binding.
    bool _add_app_shortcut(const QString& action, const QString& shortcut,
                           std::function<void()> command);
    std::function<void()> _callback_for(const QString& action);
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

    std::unique_ptr<QMenu> _tray_menu;
    // The entries whose texts carry the hotkeys, by action name.
    QMap<QString, QAction*> _hotkey_entries;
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
