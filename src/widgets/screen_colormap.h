#pragma once

class QWidget;

// Under X, Qt gives every top-level window a colour map of its own, even on the screen's default
// visual. Whenever the focus moves between windows of two colour maps, the window manager
// installs one and the X server visits every window on the display: with a thousand notes
// that is 20 ms of its time per click. A window on the default visual shares the screen's map
// instead; one with a visual of its own (a translucent window under a compositor) keeps its
// map. Call it when the native window has been made (QEvent::WinIdChange); it does nothing
// without one or elsewhere than on X.
void use_screen_colormap(QWidget* window);
