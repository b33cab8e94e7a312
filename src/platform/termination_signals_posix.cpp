/*
 * A socket pair made once carries termination signals: the handler writes one byte to one end, and
 * the event loop watches the other.
 */
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace platform {

namespace {
int signal_pipe[2] = {-1, -1};

void on_termination_signal(int) {
    // Saved and restored so the interrupted code never sees write change errno.
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}
}  // namespace

int install_termination_signal_pipe() {
    if (signal_pipe[0] != -1) return signal_pipe[0];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) return -1;
    for (int descriptor : signal_pipe) {
        // Non-blocking: a full pipe drops the byte rather than stall the handler, and draining
        // stops once empty.
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
        fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action = {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
    return signal_pipe[0];
}

void drain_termination_signal_pipe(int descriptor) {
    char buffer[64];
    while (read(descriptor, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace platform
