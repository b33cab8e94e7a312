#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/command_channel.h"
#include "platform/user_runtime_path.h"

namespace platform {

namespace {

constexpr const char* SOCKET_SUFFIX = ".commands";
// Longer than every command word: a sender that goes on is not one of ours.
constexpr std::size_t MAX_LINE = 32;
// A copy of ours writes its word at once; the listener waits no longer on the GUI thread.
constexpr int WORD_WAIT_MS = 1000;
// The running copy answers from its event loop, which a long operation can hold a while.
constexpr int ANSWER_WAIT_MS = 10000;
constexpr std::string_view ACCEPTED = "ok\n";
constexpr std::string_view REFUSED = "no\n";

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Nothing when the path does not fit a socket's address.
std::optional<sockaddr_un> socket_address(const std::string& path) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Whether the process at the other end runs as this user: only the user's own starts may ask,
// and a sender tells only the user's own copy.
bool peer_is_this_user(int connection) {
    ucred peer = {};
    socklen_t size = sizeof peer;
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == getuid();
}

// One line of at most MAX_LINE bytes without its line feed, or nothing when it does not come
// complete within `wait_ms`.
std::optional<std::string> read_line(int connection, int wait_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    std::string line;
    while (line.size() <= MAX_LINE) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting = {connection, POLLIN, 0};
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[MAX_LINE + 1];
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        line.append(buffer, static_cast<std::size_t>(got));
        const std::size_t end = line.find('\n');
        if (end != std::string::npos) {
            if (end + 1 != line.size()) break;
            line.resize(end);
            return line;
        }
    }
    return std::nullopt;
}

void write_text(int connection, std::string_view text) {
    [[maybe_unused]] const ssize_t written =
        send(connection, text.data(), text.size(), MSG_NOSIGNAL);
}

class SocketListener final : public CommandListener {
public:
    SocketListener(std::function<void(Command)> on_command, const std::string& key)
        : _on_command(std::move(on_command)), _path(user_runtime_path(key, SOCKET_SUFFIX)) {
        const std::optional<sockaddr_un> address = socket_address(_path);
        if (!address) {
            errno = ENAMETOOLONG;
            fail("The command socket's path is too long: " + _path);
        }
        _socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (_socket < 0) fail("Cannot create the command socket");
        // Only the copy that holds the single-instance lock listens: a socket found here was
        // left by a copy that was killed. Another user's file stays and fails the bind.
        unlink(_path.c_str());
        if (bind(_socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
            chmod(_path.c_str(), 0600) != 0 || listen(_socket, 8) != 0) {
            const int saved = errno;
            ::close(_socket);
            errno = saved;
            fail("Cannot listen on " + _path);
        }
        struct stat status = {};
        if (stat(_path.c_str(), &status) == 0) _inode = status.st_ino;
    }

    ~SocketListener() override {
        ::close(_socket);
        // Only the file this listener made: never one that a later copy put in its place.
        struct stat status = {};
        if (stat(_path.c_str(), &status) == 0 && status.st_ino == _inode) unlink(_path.c_str());
    }

    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;

    int descriptor() const override { return _socket; }

    void take_waiting() override {
        for (;;) {
            const int connection = accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) return;
            const std::optional<Command> command = answer(connection);
            ::close(connection);
            if (command) _on_command(*command);
        }
    }

private:
    // Reads the word and answers it; the command when the word names one.
    static std::optional<Command> answer(int connection) {
        if (!peer_is_this_user(connection)) return std::nullopt;
        const std::optional<std::string> word = read_line(connection, WORD_WAIT_MS);
        const std::optional<Command> command = word ? command_from_word(*word) : std::nullopt;
        write_text(connection, command ? ACCEPTED : REFUSED);
        return command;
    }

    std::function<void(Command)> _on_command;
    std::string _path;
    int _socket = -1;
    ino_t _inode = 0;
};

}  // namespace

std::unique_ptr<CommandListener> listen_for_commands(std::function<void(Command)> on_command,
                                                     const std::string& key) {
    return std::make_unique<SocketListener>(std::move(on_command), key);
}

Delivery send_command_word(std::string_view word, const std::string& key) {
    const std::optional<sockaddr_un> address =
        socket_address(user_runtime_path(key, SOCKET_SUFFIX));
    if (!address) return Delivery::no_listener;
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return Delivery::no_listener;
    Delivery delivery = Delivery::no_listener;
    if (connect(connection, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 &&
        peer_is_this_user(connection)) {
        write_text(connection, std::string(word) + "\n");
        const std::optional<std::string> reply = read_line(connection, ANSWER_WAIT_MS);
        delivery = reply && *reply + "\n" == ACCEPTED ? Delivery::accepted : Delivery::refused;
    }
    ::close(connection);
    return delivery;
}

}  // namespace platform
