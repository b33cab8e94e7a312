#include "platform/quit_request.h"

#include <windows.h>

#include <system_error>
#include <utility>

namespace platform {

namespace {

// A top-level window that is never shown, so that FindWindow finds it by its class alone.
class HiddenQuitWindow final : public QuitRequestListener {
public:
    explicit HiddenQuitWindow(std::function<void()> on_request)
        : _on_request(std::move(on_request)) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW window_class = {};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = &HiddenQuitWindow::procedure;
        window_class.hInstance = instance;
        window_class.lpszClassName = QUIT_REQUEST_WINDOW_CLASS;
        // A second listener of the process finds the class registered already.
        if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            throw_last_error("RegisterClassExW failed");
        }
        _window = CreateWindowExW(0, QUIT_REQUEST_WINDOW_CLASS, L"Pinvora", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, this);
        if (_window == nullptr) throw_last_error("CreateWindowExW failed");
    }

    ~HiddenQuitWindow() override { DestroyWindow(_window); }

    HiddenQuitWindow(const HiddenQuitWindow&) = delete;
    HiddenQuitWindow& operator=(const HiddenQuitWindow&) = delete;

private:
    [[noreturn]] static void throw_last_error(const char* what) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        } else if (message == WM_CLOSE) {
            // The window stays: the program ends in its own time, and the sender watches for
            // that. Closing it here would let a second request find nothing to ask.
            auto* self =
                reinterpret_cast<HiddenQuitWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self != nullptr) self->_on_request();
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    std::function<void()> _on_request;
    HWND _window = nullptr;
};

}  // namespace

std::unique_ptr<QuitRequestListener> listen_for_quit_requests(std::function<void()> on_request) {
    return std::make_unique<HiddenQuitWindow>(std::move(on_request));
}

}  // namespace platform
