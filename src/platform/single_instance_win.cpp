#include "platform/single_instance.h"

#include <windows.h>

#include <system_error>
#include <utility>

namespace platform {

namespace {
std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}
}  // namespace

SingleInstanceChecker::SingleInstanceChecker(std::string app_key) : _app_key(std::move(app_key)) {
    const std::wstring name = L"Local\\" + widen(_app_key);
    HANDLE handle = CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = GetLastError();
    if (handle == nullptr) {
        throw std::system_error(static_cast<int>(error), std::system_category(),
                                "CreateMutexW failed");
    }
    _handle = handle;
    _is_running = error == ERROR_ALREADY_EXISTS;
}

SingleInstanceChecker::~SingleInstanceChecker() { close(); }

void SingleInstanceChecker::close() {
    if (_handle == nullptr) return;
    CloseHandle(static_cast<HANDLE>(_handle));
    _handle = nullptr;
}

}  // namespace platform
