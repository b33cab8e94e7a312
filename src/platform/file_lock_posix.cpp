#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

FileLock::FileLock(const std::filesystem::path& path) {
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return;
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        // The descriptor as a handle: d is stored as d + 1, so that null stands for none.
        _handle = reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor) + 1);
        _state = State::held;
        return;
    }
    _state = errno == EWOULDBLOCK ? State::held_elsewhere : State::unavailable;
    close(descriptor);
}

FileLock::~FileLock() {
    if (_handle != nullptr) close(static_cast<int>(reinterpret_cast<std::intptr_t>(_handle) - 1));
}

}  // namespace platform
