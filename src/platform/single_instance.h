#pragma once

#include <string>

namespace platform {

inline constexpr const char* DEFAULT_APP_KEY = "pinvora_app_unique_key";

// One instance per user session: a named mutex in the session's "Local\" namespace.
// Elsewhere nothing is created and is_running() is always false.
class SingleInstanceChecker {
public:
    // Throws std::system_error when the mutex cannot be created.
    explicit SingleInstanceChecker(std::string app_key = DEFAULT_APP_KEY);
    ~SingleInstanceChecker();
    SingleInstanceChecker(const SingleInstanceChecker&) = delete;
    SingleInstanceChecker& operator=(const SingleInstanceChecker&) = delete;

    const std::string& app_key() const { return _app_key; }
    bool is_running() const { return _is_running; }
    bool holds_handle() const { return _handle != nullptr; }
    // Releases the handle; further calls do nothing.
    void close();

private:
    std::string _app_key;
    bool _is_running = false;
    void* _handle = nullptr;
};

}  // namespace platform
