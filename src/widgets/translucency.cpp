#include "widgets/translucency.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "logging_config.h"

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

const ModuleLogger logger{"widgets.translucency"};

#if QT_CONFIG(xcb)
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* x11_connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The compositing manager's selection of the first screen.
xcb_atom_t compositor_selection(xcb_connection_t* connection) {
    static constexpr char SELECTION[] = "_NET_WM_CM_S0";
    const ReplyPtr<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof(SELECTION) - 1, SELECTION), nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether some client owns the selection.
bool compositor_running(xcb_connection_t* connection, xcb_atom_t selection) {
    if (selection == XCB_ATOM_NONE) return false;
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}
#endif

}  // namespace

bool translucency_available() {
#if QT_CONFIG(xcb)
    if (xcb_connection_t* connection = x11_connection()) {
        return compositor_running(connection, compositor_selection(connection));
    }
#endif
    return true;
}

TranslucencyWatch::TranslucencyWatch(QObject* parent)
    : QObject(parent), _available(translucency_available()) {
#if QT_CONFIG(xcb)
    // Only X11 can lose its compositor on the way.
    xcb_connection_t* connection = x11_connection();
    if (connection == nullptr) return;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes == nullptr || xfixes->present == 0) {
        logger->warn("The X server has no XFixes: a compositor started later is not seen");
        return;
    }
    // The extension answers a client only once it has told its version.
    std::free(xcb_xfixes_query_version_reply(
        connection,
        xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    _selection = compositor_selection(connection);
    if (_selection == XCB_ATOM_NONE) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_xfixes_select_selection_input(connection, root, _selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    _owner_event = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);
    // A compositor that came or went before the server watched for us.
    _available = compositor_running(connection, static_cast<xcb_atom_t>(_selection));
#endif
}

bool TranslucencyWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
#if QT_CONFIG(xcb)
    if (_owner_event == 0 || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events another client sent.
    if ((event->response_type & 0x7f) != _owner_event) return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection == _selection) _set_available(notify->owner != XCB_NONE);
#else
    Q_UNUSED(type);
    Q_UNUSED(message);
#endif
    // Qt follows selections of its own through the same events.
    return false;
}

void TranslucencyWatch::_set_available(bool available) {
    if (available == _available) return;
    _available = available;
    Q_EMIT changed(available);
}
