#pragma once

// The connection to the window system that Qt holds, for the platform layer's window-system
// calls (platform/window_system.h): the xcb connection on X11, null on any other platform
// (offscreen among them) and on other systems.
void* native_display();
