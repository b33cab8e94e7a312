/*
 * Returns Qt's xcb connection when running on X11, otherwise null.
 */
#include "widgets/native_display.h"

#include <QGuiApplication>

void* native_display() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}
