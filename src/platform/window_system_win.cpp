#include "platform/window_system.h"

// Windows always composes, and its windows share one palette.
namespace platform {

bool translucency_available(void*) {
    return true;
}

CompositorWatch::CompositorWatch(void*) {}

std::optional<bool> CompositorWatch::changed_by(const char*, const void*) const {
    return std::nullopt;
}

void use_screen_colormap(void*, std::uintptr_t) {}

}  // namespace platform
