#pragma once

#include <filesystem>

namespace platform {

// Whether `a` and `b` name the same file. When both exist, by the file's identity on its volume,
// so that links and every other spelling of a path are caught; when either does not exist, by
// the identity of their folders and their names (compared without regard to case on Windows).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace platform
