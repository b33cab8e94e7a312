#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace platform {

// A top-level window that is never shown, so that another process finds it by its class and
// title alone. `on_message` answers the messages it wants to; the others get the default.
class HiddenWindow {
public:
    using Handler = std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)>;

    // Throws std::system_error when the window cannot be made.
    HiddenWindow(const wchar_t* class_name, const std::wstring& title, Handler on_message);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    Handler _on_message;
    HWND _window = nullptr;
};

}  // namespace platform
