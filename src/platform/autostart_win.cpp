/*
 * Turns autostart on or off through the AUTOSTART_NAME value under the current user's Run key.
 * RunKey opens the key with set-value access, creating it if needed, for one call and closes it
 * when destroyed. Turning autostart on writes the quoted program path as REG_SZ, and turning it
 * off deletes the value. Registry errors become std::system_error carrying the code and the key
 * path.
 */
#include "platform/autostart.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/wide_text.h"

namespace platform {

namespace {

constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

[[noreturn]] void fail(LONG code, const char* what) {
    throw std::system_error(static_cast<int>(code), std::system_category(),
                            std::string(what) +
                                " (HKEY_CURRENT_USER\\Software\\Microsoft\\Windows"
                                "\\CurrentVersion\\Run)");
}

class RunKey {
public:
    RunKey() {
        const LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0,
                                            KEY_SET_VALUE, nullptr, &_key, nullptr);
        if (result != ERROR_SUCCESS) fail(result, "Cannot open the Run key");
    }
    ~RunKey() { RegCloseKey(_key); }
    RunKey(const RunKey&) = delete;
    RunKey& operator=(const RunKey&) = delete;

    HKEY handle() const { return _key; }

private:
    HKEY _key = nullptr;
};

}  // namespace

void write_autostart(bool enabled, const std::filesystem::path& program) {
    const RunKey key;
    const std::wstring name = widen(AUTOSTART_NAME);
    if (!enabled) {
        const LONG result = RegDeleteValueW(key.handle(), name.c_str());
        // A value that is already absent counts as removed.
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
            fail(result, "Cannot remove the autostart value");
        }
        return;
    }
    const std::wstring command =
        L"\"" + std::filesystem::path(program).make_preferred().wstring() + L"\"";
    // The byte count includes the terminating null, so a 10-character command is 22 bytes.
    const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    const LONG result = RegSetValueExW(key.handle(), name.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(command.c_str()), bytes);
    if (result != ERROR_SUCCESS) fail(result, "Cannot write the autostart value");
}

bool autostart_is_windows() {
    return true;
}

}  // namespace platform
