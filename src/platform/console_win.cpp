/*
 * Usable when the standard error handle is neither null nor invalid.
 */
#include "platform/console.h"

#include <windows.h>

namespace platform {

bool has_standard_error() {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace platform
