#pragma once

#include <filesystem>

namespace platform {

// An exclusive lock on a file (created when missing), taken at once or not at all, held while
// the object lives. The system drops it when the process ends, however it ends, so a killed
// holder never blocks the next one. On Windows the file is opened without sharing; elsewhere it
// carries an advisory lock that every copy of the program asks for.
class FileLock {
public:
    enum class State {
        held,            // this object holds it
        held_elsewhere,  // another process does
        unavailable,     // the file cannot be opened at all (a read-only folder, say)
    };

    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return _state; }

private:
    State _state = State::unavailable;
    void* _handle = nullptr;
};

}  // namespace platform
