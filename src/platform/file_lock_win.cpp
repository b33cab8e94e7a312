#include <windows.h>

#include "platform/file_lock.h"

namespace platform {

FileLock::FileLock(const std::filesystem::path& path) {
    // No sharing at all: a second opening fails for as long as this handle lives.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        _handle = file;
        _state = State::held;
        return;
    }
    const DWORD error = GetLastError();
    _state = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                 ? State::held_elsewhere
                 : State::unavailable;
}

FileLock::~FileLock() {
    if (_handle != nullptr) CloseHandle(_handle);
}

}  // namespace platform
