#include "widgets/screen_colormap.h"

#include <QWidget>

#include "platform/window_system.h"
#include "widgets/native_display.h"

void use_screen_colormap(QWidget* window) {
    // The id without winId(), which would make the native window on the way.
    platform::use_screen_colormap(native_display(), window->internalWinId());
}
