// Binding the three system-wide hotkeys to the controller's commands.
#include <QAction>
#include <QApplication>
#include <stdexcept>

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
    if (mapping) settings.set_hotkeys(*mapping);
    hotkeys.install(&app);
    hotkeys.unregister_all();
    hotkeys.failed.clear();
    const QMap<QString, QString> stored = settings.hotkeys();
    for (const HotkeyAction& action : HOTKEY_ACTIONS) {
        const QString name = action.name;
        const QString shortcut = stored.value(name);
        if (shortcut.isEmpty()) {
            logger->info("Hotkey {} is disabled", name);
            continue;
        }
        _add_app_shortcut(name, shortcut, _callback_for(name));
    }
    _refresh_hotkey_labels();
    _warn_failed_hotkeys();
}

bool App::_add_app_shortcut(const QString& action, const QString& shortcut,
                            std::function<void()> command) {
    const bool registered = hotkeys.register_hotkey(action, shortcut, std::move(command));
    if (!registered) logger->warn("Hotkey {} ({}) is not available", action, shortcut);
    return registered;
}

std::function<void()> App::_callback_for(const QString& action) {
    if (action == QLatin1String("new_note")) return [this] { manager.create_note(); };
    if (action == QLatin1String("toggle_visibility")) {
        return [this] { _toggle_all_notes_visibility(); };
    }
    if (action == QLatin1String("search")) return [this] { open_search(); };
    throw std::out_of_range("unknown hotkey action: " + action.toStdString());
}

void App::_warn_failed_hotkeys() {
    if (hotkeys.failed.isEmpty()) return;
    const QString failed = hotkeys.failed.join(QStringLiteral(", "));
    if (!hotkeys.supported()) {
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
    if (!tray || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    show_tray_message(*tray, QStringLiteral(PINVORA_NAME), text, QSystemTrayIcon::Warning, 6000);
}

void App::_refresh_hotkey_labels() {
    if (_hotkey_entries.isEmpty()) return;
    const QMap<QString, QString> stored = settings.hotkeys();
    for (const HotkeyAction& action : HOTKEY_ACTIONS) {
        if (QAction* entry = _hotkey_entries.value(action.name)) {
            entry->setText(menu_label(action.menu_text.toString(), stored.value(action.name)));
        }
    }
}
