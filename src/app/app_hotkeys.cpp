// Binding the three system-wide hotkeys to the controller's commands.
#include <QAction>
#include <QApplication>
#include <QTimer>

#include "app/app.h"
#include "logging_config.h"
#include "platform/product_name.h"
#include "widgets/tray_message.h"

namespace {
const ModuleLogger logger{"app.app"};
}  // namespace

QString menu_label(const QString& text, const QString& shortcut) {
    return shortcut.isEmpty() ? text : text + u'\t' + shortcut;
}

void App::apply_hotkeys(const std::optional<QMap<QString, QString>>& mapping) {
    if (mapping) _settings.set_hotkeys(*mapping);
    _hotkeys.install(&_app);
    _hotkeys.unregister_all();
    _hotkeys.clear_failed();
    const QMap<QString, QString> stored = _settings.hotkeys();
    for (const HotkeyActionRow& action : HOTKEY_ACTIONS) {
        const QString name = action.name;
        const QString shortcut = stored.value(name);
        if (shortcut.isEmpty()) {
            logger->info("Hotkey {} is disabled", name);
            continue;
        }
        _add_app_shortcut(name, shortcut, _command(action.command));
    }
    _refresh_hotkey_labels();
    _warn_failed_hotkeys();
}

bool App::_add_app_shortcut(const QString& action, const QString& shortcut,
                            std::function<void()> command) {
    const bool registered = _hotkeys.register_hotkey(action, shortcut, std::move(command));
    if (!registered) logger->warn("Hotkey {} ({}) is not available", action, shortcut);
    return registered;
}

void App::_warn_failed_hotkeys() {
    if (_hotkeys.failed().isEmpty()) return;
    const QString failed = _hotkeys.failed().join(QStringLiteral(", "));
    if (!_hotkeys.supported()) {
        // No other program holds them: the system offers no global hotkeys at all. That does
        // not change while the program runs, so it is said once, not after every binding.
        if (_told_hotkeys_unsupported) return;
        _told_hotkeys_unsupported = true;
        logger->warn("Global hotkeys are not supported on this system: {}", failed);
        _show_hotkey_warning(
            QStringLiteral("В этой системе глобальные горячие клавиши недоступны: %1.\n"
                           "Команды доступны в меню значка в трее.\n"
                           "Клавиши можно назначить в настройках рабочего стола командам "
                           "«pinvora --new-note», «pinvora --toggle-notes» и "
                           "«pinvora --search».")
                .arg(failed));
        return;
    }
    logger->warn("Some hotkeys are busy: {}", failed);
    _show_hotkey_warning(QStringLiteral("Не удалось занять горячие клавиши: %1.\n"
                                        "Их перехватила другая программа.")
                             .arg(failed));
}

void App::_show_hotkey_warning(const QString& text) {
    // Shown once the current work is done: at the start the balloon cost as much as a dozen
    // notes and came before the first of them.
    QTimer::singleShot(0, this, [this, text] {
        if (!_tray || !QSystemTrayIcon::isSystemTrayAvailable()) return;
        show_tray_message(*_tray, QStringLiteral(PINVORA_NAME), text, QSystemTrayIcon::Warning,
                          6000);
    });
}

void App::_refresh_hotkey_labels() {
    const QMap<QString, QString> stored = _settings.hotkeys();
    for (const HotkeyActionRow& action : HOTKEY_ACTIONS) {
        if (QAction* entry = _hotkey_entries.value(action.action)) {
            entry->setText(menu_label(action.menu_text.toString(), stored.value(action.name)));
        }
    }
}
