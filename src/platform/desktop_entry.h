#pragma once

#include <filesystem>
#include <string>

#include "platform/product_name.h"

namespace platform {

// Starting the program at login on desktops that follow the freedesktop autostart rules: a
// desktop entry in the user's autostart folder. Plain text work, the same on every system.

inline constexpr const char* AUTOSTART_FILE_NAME = PINVORA_NAME ".desktop";

// $XDG_CONFIG_HOME/autostart/Pinvora.desktop, with ~/.config when the variable is unset.
std::filesystem::path autostart_desktop_file();

// The Exec value that runs `program` (UTF-8) without arguments: the path as one quoted
// argument, then escaped once more as a desktop-entry string, so the file can hold any path.
std::string desktop_exec_value(const std::string& program);

// The whole desktop entry that starts `program`.
std::string autostart_desktop_entry(const std::string& program);

}  // namespace platform
