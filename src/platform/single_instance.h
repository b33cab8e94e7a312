#pragma once

#include <string>

namespace platform {

inline constexpr const char* DEFAULT_APP_KEY = "pinvora_app_unique_key";

// One instance per user session. On Windows a named mutex in the session's "Local\" namespace;
// elsewhere an exclusive lock on the file "<key>.lock" in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a file of the user's own in /tmp). The system drops both when the
// process ends, however it ends, so a killed instance never blocks the next start.
class SingleInstanceChecker {
public:
    // Throws std::system_error when the mutex or the lock file cannot be created.
    explicit SingleInstanceChecker(const std::string& app_key = DEFAULT_APP_KEY);
    ~SingleInstanceChecker();
    SingleInstanceChecker(const SingleInstanceChecker&) = delete;
    SingleInstanceChecker& operator=(const SingleInstanceChecker&) = delete;

    bool is_running() const { return _is_running; }
    bool holds_handle() const { return _handle != nullptr; }
    // Releases the handle; further calls do nothing.
    void close();

private:
    bool _is_running = false;
    void* _handle = nullptr;
};

}  // namespace platform
