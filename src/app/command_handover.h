#pragma once

#include <chrono>

#include "platform/command_channel.h"

// How long a start waits for the running copy to take its command: that copy listens once its
// own start has opened the notes' store, which a large or damaged store can make take a while.
inline constexpr std::chrono::milliseconds HANDOVER_WAIT{10000};

// Hands `command` to the copy of this user that runs already, and tells the user on the
// terminal when it could not. Returns the exit code of this start: 0 once the copy took it.
int hand_over_command(platform::Command command);
