#include "platform/desktop_entry.h"

#include <cstdlib>

#include "platform/product_name.h"

namespace platform {

namespace {

// Inside a quoted Exec argument these four characters need a backslash before them.
std::string quoted_exec_argument(const std::string& argument) {
    std::string escaped = "\"";
    for (const char character : argument) {
        if (character == '"' || character == '`' || character == '$' || character == '\\') {
            escaped += '\\';
        }
        escaped += character;
    }
    return escaped + '"';
}

// The escapes every desktop-entry string value goes through (before Exec is split into its
// arguments), in one pass so that the backslashes added here are never escaped again.
std::string escaped_string_value(const std::string& value) {
    std::string escaped;
    for (const char character : value) {
        switch (character) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += character;
        }
    }
    return escaped;
}

// In Exec a "%" starts a field code, so a literal one is doubled.
std::string doubled_percent_signs(const std::string& value) {
    std::string doubled;
    for (const char character : value) {
        doubled += character;
        if (character == '%') doubled += '%';
    }
    return doubled;
}

}  // namespace

std::filesystem::path autostart_desktop_file() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path folder;
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        folder = std::filesystem::path(home != nullptr ? home : "") / ".config";
    }
    return folder / "autostart" / AUTOSTART_FILE_NAME;
}

std::string desktop_exec_value(const std::string& program) {
    return escaped_string_value(doubled_percent_signs(quoted_exec_argument(program)));
}

std::string autostart_desktop_entry(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" PINVORA_NAME
           "\n"
           "Exec=" +
           desktop_exec_value(program) +
           "\n"
           // Desktops skip the entry once the program is gone (a removed package, say).
           "TryExec=" +
           escaped_string_value(program) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace platform
