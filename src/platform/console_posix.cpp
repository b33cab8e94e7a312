/*
 * Standard error counts as usable when descriptor 2 is open.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool has_standard_error() {
    return fcntl(STDERR_FILENO, F_GETFD) != -1;
}

}  // namespace platform
