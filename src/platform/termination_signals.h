#pragma once

namespace platform {

// Turns the signals with which a session or a terminal ends a program (SIGTERM, SIGINT,
// SIGHUP) into a byte on a pipe, so the event loop can quit in order instead of being killed.
// Returns the pipe's reading end, or -1 where the system has no such signals. The handler
// only writes to the pipe.
int install_termination_signal_pipe();

// Reads what the signals wrote, so the pipe's reading end stops reporting data.
void drain_termination_signal_pipe(int descriptor);

}  // namespace platform
