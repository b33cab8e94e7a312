#pragma once

class QWidget;

// Lets a note window share the screen's colour map where it can (platform::use_screen_colormap).
// Call it when the native window has been made (QEvent::WinIdChange); it does nothing without
// one or elsewhere than on X.
void use_screen_colormap(QWidget* window);
