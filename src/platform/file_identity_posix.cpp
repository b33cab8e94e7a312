/*
 * Tells whether two paths name one file by the device and inode numbers that stat reports, falling
 * back to names and parent folders when either path cannot be stat'ed.
 */
#include <sys/stat.h>

#include <optional>
#include <utility>

#include "platform/file_identity.h"

namespace platform {

namespace {

std::optional<std::pair<dev_t, ino_t>> identity(const std::filesystem::path& path) {
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

}  // namespace

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto first = identity(a);
    const auto second = identity(b);
    if (first && second) return *first == *second;
    // A missing file matches only a path of the same name in the same folder.
    if (a.filename() != b.filename()) return false;
    const auto first_folder = identity(std::filesystem::absolute(a).parent_path());
    return first_folder && first_folder == identity(std::filesystem::absolute(b).parent_path());
}

}  // namespace platform
