/*
 * No quit-request window here; callers get a null listener instead.
 */
#include "platform/quit_request.h"

namespace platform {

std::unique_ptr<QuitRequestListener> listen_for_quit_requests(std::function<void()>) {
    return nullptr;
}

}  // namespace platform
