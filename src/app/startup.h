#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/command_channel.h"
#include "platform/file_lock.h"

class QApplication;

// What the single-instance check answers; the real one wraps the session-wide mutex.
class InstanceGuard {
public:
    virtual ~InstanceGuard() = default;
    virtual bool is_running() const = 0;
    virtual void close() = 0;
};

// The real guard; throws std::system_error when the mutex cannot be created.
std::unique_ptr<InstanceGuard> make_instance_guard();

// The lock of the notes' folder, a file beside the database, taken before the database opens:
// two copies that do not share a session (an ssh login, sudo -u, a second login, a remote
// desktop beside the console) must not both run on one notes.db.
std::unique_ptr<platform::FileLock> lock_data_folder();

struct StartupSeams {
    std::function<std::unique_ptr<InstanceGuard>()> make_guard = make_instance_guard;
};

// Everything after the Qt application exists: single instance, identity, icon, names, the
// controller, the event loop. Returns the process's exit code; the guard is released on every
// way out. With a `command`, a copy that runs already is handed it instead of being left
// alone; otherwise this start runs it once it is through (a quit has nothing to end, so it
// ends here without starting).
int run_application(QApplication& app, const StartupSeams& seams = {},
                    std::optional<platform::Command> command = std::nullopt);
