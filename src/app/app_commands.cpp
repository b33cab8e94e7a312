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
    switch (command) {
        case platform::Command::new_note:
            _run_command(QStringLiteral("Новая заметка"), [this] { manager.create_note(); });
            break;
        case platform::Command::toggle_notes:
            _run_command(QStringLiteral("Показать/скрыть все"),
                         [this] { _toggle_all_notes_visibility(); });
            break;
        case platform::Command::search:
            _run_command(QStringLiteral("Поиск по заметкам"), [this] { open_search(); });
            break;
        case platform::Command::quit:
            quit();
            break;
    }
}

void App::run_start_command(platform::Command command) {
    const bool done_by_start = command == platform::Command::toggle_notes ||
                               (command == platform::Command::new_note && _made_first_note);
    if (done_by_start) return;
    run_outside_command(command);
}
