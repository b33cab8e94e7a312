#include <utility>

#include "platform/hidden_window_win.h"
#include "platform/product_name.h"
#include "platform/quit_request.h"

namespace platform {

namespace {

class HiddenQuitWindow final : public QuitRequestListener {
public:
    explicit HiddenQuitWindow(std::function<void()> on_request)
        : _window(QUIT_REQUEST_WINDOW_CLASS, L"" PINVORA_NAME,
                  [on_request = std::move(on_request)](UINT message, WPARAM,
                                                       LPARAM) -> std::optional<LRESULT> {
                      if (message != WM_CLOSE) return std::nullopt;
                      // The window stays: the program ends in its own time, and the sender
                      // watches for that. Closing it here would let a second request find
                      // nothing to ask.
                      on_request();
                      return 0;
                  }) {}

private:
    HiddenWindow _window;
};

}  // namespace

std::unique_ptr<QuitRequestListener> listen_for_quit_requests(std::function<void()> on_request) {
    return std::make_unique<HiddenQuitWindow>(std::move(on_request));
}

}  // namespace platform
