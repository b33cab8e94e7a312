#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// What the note windows ask of the window system beyond Qt. Only X11 has anything to say: it
// may run without a compositing manager, and it gives each top-level window a colour map of
// its own. Elsewhere every answer is the plain one. `display` is the connection to the window
// system that Qt holds (the xcb connection on X11); null when there is none.

// Whether the screen shows per-pixel translucency now. On X11 that takes a compositing manager
// (the owner of the _NET_WM_CM_S0 selection); other systems always compose.
bool translucency_available(void* display);

// Follows the compositing manager: on X11 the X server reports each change of the selection's
// owner (XFixes) among the display's events, so nothing runs while nothing changes.
class CompositorWatch {
public:
    explicit CompositorWatch(void* display);

    // Whether a compositing manager ran when the watch began.
    bool running() const { return _running; }
    // Whether the display's events must be handed to changed_by().
    bool watching() const { return _owner_event != 0; }
    // Whether the X server lacks XFixes, so that a compositor started later goes unseen.
    bool blind() const { return _blind; }
    // Whether a compositor runs now, when `event` (a native event of the kind `kind`, as Qt
    // names it) tells that one came or went; nothing for any other event.
    std::optional<bool> changed_by(const char* kind, const void* event) const;

private:
    bool _running = true;
    bool _blind = false;
    // The X event that reports a new owner of the selection; 0 while nothing is watched.
    std::uint8_t _owner_event = 0;
    std::uint32_t _selection = 0;
};

// Under X, Qt gives every top-level window a colour map of its own, even on the screen's default
// visual. Whenever the focus moves between windows of two colour maps, the window manager
// installs one and the X server visits every window on the display: with a thousand notes
// that is 20 ms of its time per click. A window on the default visual shares the screen's map
// instead; one with a visual of its own (a translucent window under a compositor) keeps its
// map. Does nothing for the window 0 or elsewhere than on X.
void use_screen_colormap(void* display, std::uintptr_t window);

}  // namespace platform
