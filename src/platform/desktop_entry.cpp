#include "platform/desktop_entry.h"

#include <cstdlib>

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

// The escapes every desktop-entry string value goes through before Exec is split, one pass so
// that the backslashes added here are never escaped again; "%" is doubled for the field codes.
std::string escaped_exec_value(const std::string& value) {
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
            case '%':
                escaped += "%%";
                break;
            default:
                escaped += character;
        }
    }
    return escaped;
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
    return escaped_exec_value(quoted_exec_argument(program));
}

std::string autostart_desktop_entry(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Pinvora\n"
           "Exec=" +
           desktop_exec_value(program) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace platform
