/*
 * Turns autostart on or off by writing or deleting the desktop entry at autostart_desktop_file().
 * A write stages the whole entry in a .tmp file beside the target and renames it over the target,
 * removing the staging file if that fails. Each failure becomes a std::runtime_error that names
 * the action, the path and the reason.
 */
#include "platform/autostart.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/desktop_entry.h"

namespace platform {

namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path,
                       const std::string& reason) {
    throw std::runtime_error(what + " " + path.string() + ": " + reason);
}

// Written beside the target and renamed over it, so the entry is whole or absent.
void write_entry(const std::filesystem::path& path, const std::string& content) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) fail("Cannot create folder", path.parent_path(), error.message());
    // The staging file is the target path with .tmp appended. It sits in the same folder, so the
    // rename never crosses file systems.
    const std::filesystem::path staging = path.string() + ".tmp";
    {
        std::ofstream file(staging, std::ios::binary | std::ios::trunc);
        file << content;
        file.flush();
        if (!file) {
            std::filesystem::remove(staging, error);
            fail("Cannot write autostart entry", path, "write failed");
        }
    }
    std::filesystem::rename(staging, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(staging, ignored);
        fail("Cannot write autostart entry", path, error.message());
    }
}

}  // namespace

void write_autostart(bool enabled, const std::filesystem::path& program) {
    const std::filesystem::path path = autostart_desktop_file();
    if (enabled) {
        write_entry(path, autostart_desktop_entry(program.string()));
        return;
    }
    std::error_code error;
    // remove reports no error for a missing file, so turning autostart off twice succeeds.
    std::filesystem::remove(path, error);
    if (error) fail("Cannot remove autostart entry", path, error.message());
}

bool autostart_is_windows() {
    return false;
}

}  // namespace platform
