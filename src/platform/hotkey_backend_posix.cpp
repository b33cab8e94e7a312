/*
 * No global hotkeys here: no backend exists and no message carries a hotkey id.
 */
#include "platform/hotkey_backend.h"

namespace platform {

std::unique_ptr<HotkeyBackend> make_native_hotkey_backend() {
    return nullptr;
}

std::optional<std::intptr_t> hotkey_id_from_native_message(const void*) {
    return std::nullopt;
}

}  // namespace platform
