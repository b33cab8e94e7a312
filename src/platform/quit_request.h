#pragma once

#include <functional>
#include <memory>

#include "platform/product_name.h"

namespace platform {

// How another process asks the running program to end in order, as "Выход" does: it sends or
// posts WM_CLOSE to the hidden window of this class. The installer does so before it replaces
// the program's files, and the uninstaller before it removes them.
inline constexpr const wchar_t* QUIT_REQUEST_WINDOW_CLASS = L"" PINVORA_NAME ".QuitRequest";

// Keeps listening for quit requests for as long as it lives.
class QuitRequestListener {
public:
    virtual ~QuitRequestListener() = default;
};

// Starts listening on the calling thread: `on_request` runs there, from its message loop, once
// for each request; the listener goes on listening. Nothing on other systems, which ask a
// program to end with signals (termination_signals.h). Throws std::system_error when the
// window cannot be made.
std::unique_ptr<QuitRequestListener> listen_for_quit_requests(std::function<void()> on_request);

}  // namespace platform
