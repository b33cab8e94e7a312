/*
 * Detects and follows an X11 compositing manager by watching who owns the first screen's
 * compositor selection, and also resets a window's colormap to its screen's default.
 * translucency_available asks the server once. CompositorWatch asks at construction, subscribes to
 * XFixes selection-owner events on the root window, and changed_by then turns each matching event
 * into the new running state. A null display stands for no X11 connection: translucency then
 * counts as available and the colormap call does nothing. Every reply is held in a ReplyPtr so it
 * is released on every path.
 */
#include "platform/window_system.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// Holds an xcb reply, which the caller must release with free(). A request that failed leaves the
// pointer empty.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The compositing manager's selection of the first screen.
xcb_atom_t compositor_selection(xcb_connection_t* connection) {
    // The length passed to the server is sizeof minus one, so the terminating NUL is not part of
    // the name.
    static constexpr char SELECTION[] = "_NET_WM_CM_S0";
    // The 0 flag asks the server to create the atom if it does not exist yet. A failed request
    // yields XCB_ATOM_NONE below.
    const ReplyPtr<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof(SELECTION) - 1, SELECTION), nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether some client owns the selection.
bool compositor_running(xcb_connection_t* connection, xcb_atom_t selection) {
    // No atom means no selection that anyone could own, so the round trip is skipped.
    if (selection == XCB_ATOM_NONE) return false;
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr),
        &std::free);
    // A failed request counts as no compositor.
    return owner && owner->owner != XCB_NONE;
}

}  // namespace

bool translucency_available(void* display) {
    auto* connection = static_cast<xcb_connection_t*>(display);
    // Without a connection the answer is yes, as on the other platforms.
    if (connection == nullptr) return true;
    return compositor_running(connection, compositor_selection(connection));
}

// _running starts from a one-off query and keeps that value whenever the watch below cannot be set
// up.
CompositorWatch::CompositorWatch(void* display) : _running(translucency_available(display)) {
    auto* connection = static_cast<xcb_connection_t*>(display);
    // Only X11 can lose its compositor on the way.
    if (connection == nullptr) return;
    // Reports whether the server has XFixes, which is needed to hear about selection owners at
    // all.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes == nullptr || xfixes->present == 0) {
        // _blind records that changes of owner cannot be observed on this server.
        _blind = true;
        return;
    }
    // The extension answers a client only once it has told its version.
    std::free(xcb_xfixes_query_version_reply(
        connection,
        xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    // Without the atom there is nothing to subscribe to, and the state from the first query
    // stands.
    _selection = compositor_selection(connection);
    if (_selection == XCB_ATOM_NONE) return;
    // The first screen's root, matching the S0 in the selection name.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Covers a new owner, the owner's window being destroyed and the owner's client disconnecting.
    // Each of these arrives as a selection notify.
    xcb_xfixes_select_selection_input(connection, root, _selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // XFixes event codes are offsets from the extension's first_event base on this server. The
    // code is stored in 8 bits, like response_type.
    _owner_event = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    // A compositor that came or went before the server watched for us.
    _running = compositor_running(connection, static_cast<xcb_atom_t>(_selection));
}

std::optional<bool> CompositorWatch::changed_by(const char* kind, const void* event) const {
    // Only xcb generic events are examined. Every other kind of native event, and any event seen
    // without a subscription, gives no answer.
    if (_owner_event == 0 || std::strcmp(kind, "xcb_generic_event_t") != 0) return std::nullopt;
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // The high bit marks events another client sent.
    if ((generic->response_type & 0x7f) != _owner_event) return std::nullopt;
    // The matching code identifies the event as a selection notify, so it is read with that
    // layout.
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(generic);
    // Notifications about other selections on the same root are ignored.
    if (notify->selection != _selection) return std::nullopt;
    // True when a new owner took the selection; false when the owner went away and the owner is
    // NONE.
    return notify->owner != XCB_NONE;
}

// Acts only on a window that uses its screen's root visual but not the screen's default colormap,
// and gives that window the default colormap.
void use_screen_colormap(void* display, std::uintptr_t window) {
    auto* connection = static_cast<xcb_connection_t*>(display);
    const auto id = static_cast<xcb_window_t>(window);
    if (connection == nullptr || id == XCB_NONE) return;
    // Both questions go out before either answer is awaited: one round trip.
    const xcb_get_window_attributes_cookie_t attributes_asked =
        xcb_get_window_attributes(connection, id);
    const xcb_get_geometry_cookie_t geometry_asked = xcb_get_geometry(connection, id);
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributes_asked, nullptr), &std::free);
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, geometry_asked, nullptr), &std::free);
    // Either request may fail, for example for a window that no longer exists; nothing is changed
    // then.
    if (!attributes || !geometry) return;
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
         screen.rem > 0; xcb_screen_next(&screen)) {
        // The root from the geometry reply identifies which screen the window is on.
        if (screen.data->root != geometry->root) continue;
        // A colormap must match the window's visual, so the default colormap is only assigned to
        // windows on the root visual.
        if (attributes->visual == screen.data->root_visual &&
            attributes->colormap != screen.data->default_colormap) {
            const uint32_t colormap = screen.data->default_colormap;
            xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
            // Flushing sends the change at once, because nothing here waits for a reply that would
            // push it out.
            xcb_flush(connection);
        }
        // The window's screen has been found, so the search ends whether or not anything was
        // changed.
        return;
    }
}

}  // namespace platform
