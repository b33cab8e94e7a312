/*
 * Builds a per-user file path, in XDG_RUNTIME_DIR when absolute, else in /tmp with the user id in
 * the name.
 */
#include "platform/user_runtime_path.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string user_runtime_path(const std::string& key, const std::string& suffix) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + key + suffix;
    return "/tmp/" + key + "-" + std::to_string(getuid()) + suffix;
}

}  // namespace platform
