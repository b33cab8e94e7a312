/*
 * Wraps RegisterHotKey and UnregisterHotKey behind the backend interface, with no window, and
 * reads the hotkey id from the wParam of a WM_HOTKEY message.
 */
#include "platform/hotkey_backend.h"

#include <windows.h>

namespace platform {

namespace {
class Win32HotkeyBackend final : public HotkeyBackend {
public:
    bool register_hotkey(int id, unsigned modifiers, unsigned virtual_key,
                         unsigned long& error) override {
        // No window: the system posts WM_HOTKEY to the registering thread's queue.
        if (RegisterHotKey(nullptr, id, modifiers, virtual_key)) return true;
        // Read at once, before any other call can overwrite the thread's last error.
        error = GetLastError();
        return false;
    }

    void unregister_hotkey(int id) override { UnregisterHotKey(nullptr, id); }
};
}  // namespace

std::unique_ptr<HotkeyBackend> make_native_hotkey_backend() {
    return std::make_unique<Win32HotkeyBackend>();
}

std::optional<std::intptr_t> hotkey_id_from_native_message(const void* message) {
    if (message == nullptr) return std::nullopt;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_HOTKEY) return std::nullopt;
    // For WM_HOTKEY, wParam holds the id given at registration.
    return static_cast<std::intptr_t>(msg->wParam);
}

}  // namespace platform
