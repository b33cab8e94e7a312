#pragma once

#include <string>

namespace platform {

// Elsewhere than Windows: the path of the file "<key><suffix>" in the user's runtime folder
// ($XDG_RUNTIME_DIR), or "/tmp/<key>-<uid><suffix>" when there is none.
std::string user_runtime_path(const std::string& key, const std::string& suffix);

}  // namespace platform
