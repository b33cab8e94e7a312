// Commands that other starts of the program hand to the running one (pinvora --new-note …), so
// that a desktop without global hotkeys can bind its own keys to them.
#include <QSocketNotifier>

#include "app/app.h"
#include "logging_config.h"

namespace {
const ModuleLogger logger{"app.app"};
}  // namespace

void App::_listen_for_commands() {
    run_logged(*logger, "Failed to listen for commands", [this] {
        _commands = platform::listen_for_commands([this](platform::Command command) {
            // From the event loop, once the sender has its answer.
            QMetaObject::invokeMethod(
                this, [this, command] { run_outside_command(command); }, Qt::QueuedConnection);
        });
    });
    if (!_commands || _commands->descriptor() < 0) return;
    auto* notifier = new QSocketNotifier(_commands->descriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { _commands->take_waiting(); });
}

void App::run_outside_command(platform::Command command) {
    if (_quitting) return;
    logger->info("Command from another start: {}", platform::command_word(command));
    // The others run as their tray entries do; the end runs as it is, no failure box holds it up.
    if (const HotkeyActionRow* action = hotkey_action_running(command)) {
        _run_command(action->label.toString(), _command(command));
    } else {
        _command(command)();
    }
}

void App::run_start_command(platform::Command command) {
    const bool done_by_start = command == platform::Command::toggle_notes ||
                               (command == platform::Command::new_note && _made_first_note);
    if (done_by_start) return;
    run_outside_command(command);
}
