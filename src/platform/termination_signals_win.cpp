#include "platform/termination_signals.h"

namespace platform {

// Windows ends a session through the application's own messages, which Qt turns into its
// session-end and quit signals.
int install_termination_signal_pipe() {
    return -1;
}

void drain_termination_signal_pipe(int) {}

}  // namespace platform
