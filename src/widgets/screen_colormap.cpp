#include "widgets/screen_colormap.h"

#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

void use_screen_colormap([[maybe_unused]] QWidget* window) {
#if QT_CONFIG(xcb)
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Other platforms (offscreen among them) may answer without an X connection.
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    // The id without winId(), which would make the native window on the way.
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    if (connection == nullptr || id == XCB_NONE) return;
    // Both questions go out before either answer is awaited: one round trip.
    const xcb_get_window_attributes_cookie_t attributes_asked =
        xcb_get_window_attributes(connection, id);
    const xcb_get_geometry_cookie_t geometry_asked = xcb_get_geometry(connection, id);
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, attributes_asked, nullptr), &std::free);
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, geometry_asked, nullptr), &std::free);
    if (!attributes || !geometry) return;
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
         screen.rem > 0; xcb_screen_next(&screen)) {
        if (screen.data->root != geometry->root) continue;
        if (attributes->visual == screen.data->root_visual &&
            attributes->colormap != screen.data->default_colormap) {
            const uint32_t colormap = screen.data->default_colormap;
            xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
            xcb_flush(connection);
        }
        return;
    }
#endif
}
