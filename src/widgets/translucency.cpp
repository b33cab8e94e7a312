#include "widgets/translucency.h"

#include <QGuiApplication>
#include <QTimer>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

#if QT_CONFIG(xcb)
xcb_connection_t* x11_connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Whether some client owns the compositing manager's selection of the first screen.
bool compositor_running(xcb_connection_t* connection) {
    static constexpr char SELECTION[] = "_NET_WM_CM_S0";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof(SELECTION) - 1, SELECTION), nullptr),
        &std::free);
    if (!atom) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}
#endif

}  // namespace

bool translucency_available() {
#if QT_CONFIG(xcb)
    if (xcb_connection_t* connection = x11_connection()) return compositor_running(connection);
#endif
    return true;
}

TranslucencyWatch::TranslucencyWatch(QObject* parent)
    : QObject(parent), _available(translucency_available()) {
#if QT_CONFIG(xcb)
    // Only X11 can lose its compositor on the way.
    if (x11_connection() == nullptr) return;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TranslucencyWatch::_poll);
    timer->start(POLL_MS);
#endif
}

void TranslucencyWatch::_poll() {
    const bool now = translucency_available();
    if (now == _available) return;
    _available = now;
    Q_EMIT changed(now);
}
