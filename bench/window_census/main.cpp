// Finds a program's windows on the X display by what they are, cheaply enough to poll while
// hundreds of them appear: one read of the window manager's client list per poll, then the
// map state, geometry and class of each client not yet settled, in one pipelined batch. A walk
// through every window of the display (openbox makes about 75 per frame) loaded the X server
// more than the program being timed. On a display without a window manager the top-level
// windows are the root's own children, read instead of the list. Times are milliseconds since
// START_MS (epoch ms).
//
//   window_census notes CLASS WIDTH HEIGHT COUNT START_MS LIMIT_MS
//       waits until COUNT note windows (class CLASS, WIDTH or wider, HEIGHT high, viewable)
//       have been shown: "first MS ID WxH", then "all MS N ID WxH" (the last one shown) or
//       "timeout MS N"
//   window_census count CLASS WIDTH HEIGHT
//       how many such windows are viewable now
//   window_census tray-icon CLASS HOST_CLASS START_MS LIMIT_MS
//       waits until a viewable window of CLASS sits inside the tray host: "MS ID WxH"
//   window_census menu CLASS START_MS LIMIT_MS
//       waits until a popup menu of CLASS is mapped: "MS ID WxH TYPE"; other override-redirect
//       windows of CLASS mapped meanwhile (a message balloon, a tooltip) are printed as
//       "passed MS ID WxH TYPE"
// Exit status 0 when found, 1 when LIMIT_MS passed first, 2 on a usage or display error.
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class Reply>
using Owned = std::unique_ptr<Reply, Free>;

struct Window {
    xcb_window_t id = XCB_NONE;
    bool viewable = false;
    bool override_redirect = false;
    int width = 0;
    int height = 0;
    std::string wm_class;  // instance and class, each ended by '\0'
};

struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    // The window manager's list of its clients; none without a window manager.
    xcb_atom_t client_list = XCB_NONE;
};

long long epoch_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

xcb_atom_t atom(const Display& display, std::string_view name) {
    Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        display.connection,
        xcb_intern_atom(display.connection, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::string atom_name(const Display& display, xcb_atom_t value) {
    if (value == XCB_NONE) return "none";
    Owned<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(
        display.connection, xcb_get_atom_name(display.connection, value), nullptr));
    if (!reply) return "?";
    return {xcb_get_atom_name_name(reply.get()),
            static_cast<size_t>(xcb_get_atom_name_name_length(reply.get()))};
}

xcb_get_property_cookie_t ask_property(const Display& display, xcb_window_t window,
                                       xcb_atom_t property, xcb_atom_t type) {
    return xcb_get_property(display.connection, 0, window, property, type, 0, 1 << 20);
}

template <class Value>
std::vector<Value> property_values(const Display& display, xcb_get_property_cookie_t cookie) {
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(display.connection, cookie, nullptr));
    if (!reply) return {};
    const auto* values = static_cast<const Value*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / sizeof(Value)};
}

std::vector<xcb_window_t> children(const Display& display, xcb_window_t parent) {
    Owned<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(
        display.connection, xcb_query_tree(display.connection, parent), nullptr));
    if (!reply) return {};
    const xcb_window_t* first = xcb_query_tree_children(reply.get());
    return {first, first + xcb_query_tree_children_length(reply.get())};
}

std::vector<xcb_window_t> top_levels(const Display& display) {
    if (display.client_list == XCB_NONE) return children(display, display.root);
    return property_values<xcb_window_t>(
        display, ask_property(display, display.root, display.client_list, XCB_ATOM_WINDOW));
}

// A window manager says it runs by a window named on the root (the benchmark waits for it).
bool managed(const Display& display) {
    return !property_values<xcb_window_t>(
                display, ask_property(display, display.root,
                                      atom(display, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW))
                .empty();
}

// All requests go out before the first reply is read: one round trip for the whole list.
std::vector<Window> describe(const Display& display, const std::vector<xcb_window_t>& ids) {
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_property_cookie_t wm_class;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(ids.size());
    for (xcb_window_t id : ids) {
        cookies.push_back({xcb_get_window_attributes(display.connection, id),
                           xcb_get_geometry(display.connection, id),
                           ask_property(display, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)});
    }
    std::vector<Window> windows;
    windows.reserve(ids.size());
    for (size_t index = 0; index < ids.size(); ++index) {
        Window window;
        window.id = ids[index];
        Owned<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            display.connection, cookies[index].attributes, nullptr));
        Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(display.connection, cookies[index].geometry, nullptr));
        const auto wm_class = property_values<char>(display, cookies[index].wm_class);
        if (!attributes || !geometry) continue;  // gone meanwhile
        window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        window.override_redirect = attributes->override_redirect != 0;
        window.width = geometry->width;
        window.height = geometry->height;
        window.wm_class.assign(wm_class.begin(), wm_class.end());
        windows.push_back(std::move(window));
    }
    return windows;
}

bool has_class(const Window& window, std::string_view name) {
    std::string_view rest = window.wm_class;
    while (!rest.empty()) {
        const size_t end = rest.find('\0');
        if (rest.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

struct NoteShape {
    std::string_view wm_class;
    int width;
    int height;

    // Some programs widen a note to fit a toolbar; none makes it lower.
    bool fits(const Window& window) const {
        return window.viewable && has_class(window, wm_class) && window.width >= width &&
               window.height == height;
    }
};

std::string described(const Window& window) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%x %dx%d", window.id, window.width, window.height);
    return text;
}

void pause_briefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

int wait_for_notes(const Display& display, const NoteShape& shape, size_t count, long long start_ms,
                   long long limit_ms) {
    // A note once shown counts as shown; a client of another class never becomes a note.
    std::unordered_set<xcb_window_t> settled;
    size_t shown = 0;
    while (true) {
        std::vector<xcb_window_t> pending;
        for (xcb_window_t id : top_levels(display)) {
            if (!settled.contains(id)) pending.push_back(id);
        }
        for (const Window& window : describe(display, pending)) {
            if (shape.fits(window)) {
                settled.insert(window.id);
                if (++shown == 1) {
                    std::printf("first %lld %s\n", epoch_ms() - start_ms,
                                described(window).c_str());
                }
                if (shown == count) {
                    std::printf("all %lld %zu %s\n", epoch_ms() - start_ms, shown,
                                described(window).c_str());
                    return 0;
                }
            } else if (!window.wm_class.empty() && !has_class(window, shape.wm_class)) {
                settled.insert(window.id);
            }
        }
        if (epoch_ms() - start_ms > limit_ms) {
            std::printf("timeout %lld %zu\n", epoch_ms() - start_ms, shown);
            return 1;
        }
        pause_briefly();
    }
}

int count_notes(const Display& display, const NoteShape& shape) {
    int shown = 0;
    for (const Window& window : describe(display, top_levels(display))) {
        if (shape.fits(window)) ++shown;
    }
    std::printf("%d\n", shown);
    return 0;
}

// The tray host embeds the icon's window somewhere below its own: a small tree to walk.
int wait_for_tray_icon(const Display& display, std::string_view wm_class, std::string_view host,
                       long long start_ms, long long limit_ms) {
    while (true) {
        for (const Window& host_window : describe(display, top_levels(display))) {
            if (!has_class(host_window, host)) continue;
            std::vector<xcb_window_t> below = children(display, host_window.id);
            while (!below.empty()) {
                std::vector<xcb_window_t> next;
                for (const Window& window : describe(display, below)) {
                    if (window.viewable && has_class(window, wm_class)) {
                        std::printf("%lld %s\n", epoch_ms() - start_ms, described(window).c_str());
                        return 0;
                    }
                    for (xcb_window_t child : children(display, window.id)) next.push_back(child);
                }
                below = std::move(next);
            }
        }
        if (epoch_ms() - start_ms > limit_ms) return 1;
        pause_briefly();
    }
}

// A popup menu is an override-redirect child of the root: its MapNotify reaches whoever
// listens to the root's structure, so the wait costs the X server nothing. The windows mapped
// before listening began are looked at once. Qt 6.4 types its tray menu as a normal window
// (override-redirect, so the window manager never sees it); a message balloon is a tooltip.
int wait_for_menu(const Display& display, std::string_view wm_class, long long start_ms,
                  long long limit_ms) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(display.connection, display.root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t window_type = atom(display, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t popup_menu = atom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    const xcb_atom_t normal = atom(display, "_NET_WM_WINDOW_TYPE_NORMAL");
    std::unordered_set<xcb_window_t> passed;
    auto is_menu = [&](const std::vector<xcb_window_t>& ids) {
        for (const Window& window : describe(display, ids)) {
            if (!window.viewable || !window.override_redirect || !has_class(window, wm_class)) {
                continue;
            }
            const auto types = property_values<xcb_atom_t>(
                display, ask_property(display, window.id, window_type, XCB_ATOM_ATOM));
            const xcb_atom_t type = types.empty() ? XCB_NONE : types.front();
            const bool menu = type == popup_menu || type == normal;
            if (!menu && !passed.insert(window.id).second) continue;
            std::printf("%s%lld %s %s\n", menu ? "" : "passed ", epoch_ms() - start_ms,
                        described(window).c_str(), atom_name(display, type).c_str());
            if (menu) return true;
        }
        return false;
    };
    if (is_menu(children(display, display.root))) return 0;
    pollfd descriptor{
        .fd = xcb_get_file_descriptor(display.connection), .events = POLLIN, .revents = 0};
    while (true) {
        while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(display.connection)}) {
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
            const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (is_menu({mapped->window})) return 0;
        }
        if (xcb_connection_has_error(display.connection)) return 2;
        const long long left = limit_ms - (epoch_ms() - start_ms);
        if (left <= 0) return 1;
        poll(&descriptor, 1, static_cast<int>(left));
    }
}

long long number(const char* text) {
    return std::strtoll(text, nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    Display display;
    display.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(display.connection)) {
        std::fprintf(stderr, "window_census: cannot open the display\n");
        return 2;
    }
    display.root = xcb_setup_roots_iterator(xcb_get_setup(display.connection)).data->root;
    if (managed(display)) display.client_list = atom(display, "_NET_CLIENT_LIST");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string_view mode = args.empty() ? "" : args[0];
    if (mode == "notes" && args.size() == 7) {
        const NoteShape shape{args[1], int(number(argv[3])), int(number(argv[4]))};
        return wait_for_notes(display, shape, size_t(number(argv[5])), number(argv[6]),
                              number(argv[7]));
    }
    if (mode == "count" && args.size() == 4) {
        return count_notes(display, {args[1], int(number(argv[3])), int(number(argv[4]))});
    }
    if (mode == "tray-icon" && args.size() == 5) {
        return wait_for_tray_icon(display, args[1], args[2], number(argv[4]), number(argv[5]));
    }
    if (mode == "menu" && args.size() == 4) {
        return wait_for_menu(display, args[1], number(argv[3]), number(argv[4]));
    }
    std::fprintf(stderr, "usage: window_census notes|count|tray-icon|menu ... (see main.cpp)\n");
    return 2;
}
