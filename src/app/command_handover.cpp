/*
 * Offers a command to the copy that is already running, again and again, until that copy accepts
 * it, refuses it, or HANDOVER_WAIT runs out, with RETRY_PAUSE between tries. Only an accepted
 * command gives exit code 0. A refusal ends at once with its own message. Silence until the
 * deadline gives a different message. Both failures are shown through tell_on_terminal as errors.
 */
#include "app/command_handover.h"

#include <thread>

#include "app/command_line.h"
#include "logging_config.h"
#include "platform/product_name.h"

namespace {

const ModuleLogger logger{"app.command_handover"};
constexpr std::chrono::milliseconds RETRY_PAUSE{200};

}  // namespace

int hand_over_command(platform::Command command) {
    const auto word = platform::command_word(command);
    const auto deadline = std::chrono::steady_clock::now() + HANDOVER_WAIT;
    for (;;) {
        const platform::Delivery delivery = platform::send_command(command);
        if (delivery == platform::Delivery::accepted) {
            logger->info("Command {} handed to the running copy", word);
            return 0;
        }
        if (delivery == platform::Delivery::refused) {
            logger->error("The running copy refused the command {}", word);
            tell_on_terminal(
                QStringLiteral("Работающая программа " PINVORA_NAME " не приняла команду."), true);
            return 1;
        }
        // The deadline is checked only after a try, so there is always at least one try, and the
        // last one can come up to one pause after the deadline. With 10000 ms and 200 ms pauses
        // that is about fifty tries, plus the time each send takes.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
    logger->error("No running copy took the command {}", word);
    tell_on_terminal(QStringLiteral(PINVORA_NAME " запущена, но не отвечает: команда не передана."),
                     true);
    return 1;
}
