#pragma once

#include <filesystem>

#include "platform/product_name.h"

namespace platform {

// The name under which the program starts at login.
inline constexpr const char* AUTOSTART_NAME = PINVORA_NAME;

// Makes the system start `program` at login, or stops it doing so. Windows: the value
// AUTOSTART_NAME in the per-user Run key holds the program's path in quotes. Elsewhere: a desktop
// entry (desktop_entry.h) in the user's autostart folder, written whole or not at all. Taking
// away what is not there is no failure. Throws std::runtime_error naming the place otherwise.
void write_autostart(bool enabled, const std::filesystem::path& program);

// Whether autostart is Windows' own: the settings then name it after Windows, elsewhere after
// the login.
bool autostart_is_windows();

}  // namespace platform
