/*
 * Builds an invisible popup window whose messages go to a caller-supplied handler. The constructor
 * registers the window class, or finds it registered, and passes the object's own address as the
 * creation parameter. The static procedure stores that address in the window's user data at
 * WM_NCCREATE and forwards every later message to the handler. When the handler returns nothing,
 * the default procedure answers.
 */
#include "platform/hidden_window_win.h"

#include <system_error>
#include <utility>

namespace platform {

namespace {

[[noreturn]] void throw_last_error(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

HiddenWindow::HiddenWindow(const wchar_t* class_name, const std::wstring& title, Handler on_message)
    : _on_message(std::move(on_message)) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &HiddenWindow::procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = class_name;
    // A second window of the process finds the class registered already.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw_last_error("RegisterClassExW failed");
    }
    // Zero size and no parent; WS_POPUP without WS_VISIBLE keeps it hidden.
    _window = CreateWindowExW(0, class_name, title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              instance, this);
    if (_window == nullptr) throw_last_error("CreateWindowExW failed");
}

HiddenWindow::~HiddenWindow() {
    DestroyWindow(_window);
}

LRESULT CALLBACK HiddenWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages that arrive before WM_NCCREATE find no pointer stored and get the default answer.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    } else if (auto* self =
                   reinterpret_cast<HiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        if (const std::optional<LRESULT> result = self->_on_message(message, wparam, lparam)) {
            return *result;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace platform
