#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// The system calls behind global hotkeys. The hotkey service talks to this interface only,
// so tests can hand in a fake and exercise the real registration logic.
class HotkeyBackend {
public:
    virtual ~HotkeyBackend() = default;
    // Registers the combination for the calling thread under `id`. On failure returns false
    // and stores the system's last-error code in `error`.
    virtual bool register_hotkey(int id, unsigned modifiers, unsigned virtual_key,
                                 unsigned long& error) = 0;
    virtual void unregister_hotkey(int id) = 0;
};

// The real backend, or nullptr where the system offers no global hotkeys.
std::unique_ptr<HotkeyBackend> make_native_hotkey_backend();

inline constexpr unsigned WM_HOTKEY_MESSAGE = 0x0312;

// The hotkey id carried by a native WM_HOTKEY message (a pointer to the system's MSG record),
// or nothing for any other message. Always nothing outside Windows.
std::optional<std::intptr_t> hotkey_id_from_native_message(const void* message);

}  // namespace platform
