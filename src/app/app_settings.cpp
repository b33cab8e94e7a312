// The settings dialog and the About window, opened from the tray.
#include "app/app.h"
#include "app/settings_dialog.h"
#include "logging_config.h"
#include "widgets/about_dialog.h"
#include "widgets/sticky_note.h"

namespace {
const ModuleLogger logger{"app.app"};
}  // namespace

void App::_open_settings() {
    // No hotkey fires while the dialog is open, so its fields can capture the combinations.
    _hotkeys.unregister_all();
    std::optional<QMap<QString, QString>> changed;
    run_logged(*logger, "Settings dialog failed", [&] {
        SettingsDialog dialog(_settings);
        if (dialog.exec() == QDialog::Accepted) changed = dialog.result_shortcuts();
    });
    apply_hotkeys(changed);
    _apply_save_delay();
}

void App::_apply_save_delay() {
    const int delay = _settings.save_delay_ms();
    const std::vector<StickyNote*> snapshot = _manager.windows().list();
    for (StickyNote* window : snapshot) {
        run_logged(*logger,
                   "Failed to apply save delay to note id=" +
                       std::to_string(window->record().id.value_or(-1)),
                   [&] { window->set_save_delay(delay); });
    }
}

void App::_open_about() {
    AboutDialog dialog;
    dialog.exec();
}
