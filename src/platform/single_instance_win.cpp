/*
 * Detects another instance in the same session through a named mutex in the Local namespace; the
 * mutex handle is kept until close or destruction.
 */
#include "platform/single_instance.h"

#include <windows.h>

#include <system_error>

#include "platform/wide_text.h"

namespace platform {

SingleInstanceChecker::SingleInstanceChecker(const std::string& app_key) {
    const std::wstring name = L"Local\\" + widen(app_key);
    HANDLE handle = CreateMutexW(nullptr, FALSE, name.c_str());
    // Read right after CreateMutexW: on success it still reports ERROR_ALREADY_EXISTS when the
    // mutex existed.
    const DWORD error = GetLastError();
    if (handle == nullptr) {
        throw std::system_error(static_cast<int>(error), std::system_category(),
                                "CreateMutexW failed");
    }
    _handle = handle;
    _is_running = error == ERROR_ALREADY_EXISTS;
}

SingleInstanceChecker::~SingleInstanceChecker() {
    close();
}

void SingleInstanceChecker::close() {
    if (_handle == nullptr) return;
    CloseHandle(static_cast<HANDLE>(_handle));
    _handle = nullptr;
}

}  // namespace platform
