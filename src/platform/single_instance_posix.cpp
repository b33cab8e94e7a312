#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/user_runtime_path.h"

namespace platform {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The descriptor as a handle: null stands for none, so descriptor d is stored as d + 1.
void* as_handle(int descriptor) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor) + 1);
}
int as_descriptor(void* handle) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle) - 1);
}

}  // namespace

SingleInstanceChecker::SingleInstanceChecker(const std::string& app_key) {
    const std::string path = user_runtime_path(app_key, ".lock");
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) fail("Cannot open the lock file " + path);
    // In a shared folder the file must be the user's own, or another user could hold it.
    struct stat status = {};
    if (fstat(descriptor, &status) != 0 || status.st_uid != getuid()) {
        const int saved = errno != 0 ? errno : EPERM;
        ::close(descriptor);
        errno = saved;
        fail("The lock file " + path + " belongs to another user");
    }
    _handle = as_handle(descriptor);
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK) {
        const int saved = errno;
        close();
        errno = saved;
        fail("Cannot lock " + path);
    }
    _is_running = true;
}

SingleInstanceChecker::~SingleInstanceChecker() {
    close();
}

void SingleInstanceChecker::close() {
    if (_handle == nullptr) return;
    ::close(as_descriptor(_handle));
    _handle = nullptr;
}

}  // namespace platform
