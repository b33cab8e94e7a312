/*
 * GoogleTest cases for the platform layer: version decoding, file identity, file locks,
 * single-instance checks and the command channel, then per system hotkeys, quit requests,
 * autostart and version resources. Tests that need a second holder fork a child that takes a hold
 * and pauses on POSIX, or on Windows start this same executable again with a helper flag that main
 * routes to run_helper, with named events carrying readiness and release. Shared names carry the
 * process id and a counter so concurrent runs do not collide.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "platform/app_identity.h"
#include "platform/autostart.h"
#include "platform/command_channel.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"
#include "platform/hotkey_backend.h"
#include "platform/quit_request.h"
#include "platform/single_instance.h"
#include "platform/type_name.h"
#include "platform/version_info.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Builds a 52-byte block laid out as a fixed file info structure, each 32-bit word stored
// little-endian: a marker word at offset 0, the high version word at 8 and the low one at 12;
// every other byte stays zero.
std::vector<std::uint8_t> fixed_info(std::uint32_t high, std::uint32_t low) {
    std::vector<std::uint8_t> block(52, 0);
    auto put = [&](std::size_t offset, std::uint32_t word) {
        for (int byte = 0; byte < 4; ++byte) block[offset + byte] = (word >> (8 * byte)) & 0xFF;
    };
    put(0, 0xFEEF04BD);
    put(8, high);
    put(12, low);
    return block;
}

TEST(VersionInfo, DecodesTheFileVersionWords) {
    const auto block = fixed_info((1u << 16) | 0, (1u << 16) | 0);
    EXPECT_EQ(platform::version_from_fixed_info(block.data(), block.size()), "1.0.1.0");
    const auto other = fixed_info((1u << 16) | 2, (3u << 16) | 10);
    EXPECT_EQ(platform::version_from_fixed_info(other.data(), other.size()), "1.2.3.10");
}

TEST(VersionInfo, ShortBlockGivesNoVersion) {
    const auto block = fixed_info(1, 1);
    // Fifteen bytes end before the low word at offsets 12 to 15 is whole, so the decoder must give
    // an empty string instead of reading past the length; a null pointer with length zero gives
    // one too.
    EXPECT_EQ(platform::version_from_fixed_info(block.data(), 15), "");
    EXPECT_EQ(platform::version_from_fixed_info(nullptr, 0), "");
}

TEST(SingleInstance, CloseIsIdempotent) {
    platform::SingleInstanceChecker checker("pinvora_test_close_twice");
    EXPECT_FALSE(checker.is_running());
    checker.close();
    checker.close();
    EXPECT_FALSE(checker.holds_handle());
}

TEST(FileIdentity, EverySpellingOfAFileIsTheSameFile) {
    namespace fs = std::filesystem;
    // The folder name is hashed from the working folder, so runs from different build folders use
    // different folders; removing it first clears what an interrupted run left.
    const fs::path folder = fs::temp_directory_path() /
                            ("pinvora_identity_" +
                             std::to_string(std::hash<std::string>{}(fs::current_path().string())));
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    { std::ofstream(folder / "notes.db") << "x"; }
    // A hard link is a second name for the same file, so it must compare equal like the path that
    // goes down into sub and back up.
    fs::create_hard_link(folder / "notes.db", folder / "hard.db");
    EXPECT_TRUE(platform::same_file(folder / "notes.db", folder / "sub" / ".." / "notes.db"));
    EXPECT_TRUE(platform::same_file(folder / "notes.db", folder / "hard.db"));
    EXPECT_FALSE(platform::same_file(folder / "notes.db", folder / "sub" / "notes.db"));
    // Files that do not exist yet: the same folder and name.
    EXPECT_TRUE(
        platform::same_file(folder / "notes.db-wal", folder / "sub" / ".." / "notes.db-wal"));
    // For files not yet there, a different name or a different folder makes them different files.
    EXPECT_FALSE(platform::same_file(folder / "notes.db-wal", folder / "notes.db-shm"));
    EXPECT_FALSE(platform::same_file(folder / "notes.db-wal", folder / "sub" / "notes.db-wal"));
    fs::remove_all(folder);
}

TEST(FileLock, ASecondHolderWaitsForTheFirstToLetGo) {
    // The steady clock count in the name keeps this run's lock file apart from others.
    const auto path =
        std::filesystem::temp_directory_path() /
        ("pinvora_test_lock_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".lock");
    {
        const platform::FileLock first(path);
        EXPECT_EQ(first.state(), platform::FileLock::State::held);
        // A second FileLock in the same process reports held_elsewhere, so two holders conflict
        // within one process too, not only between processes.
        EXPECT_EQ(platform::FileLock(path).state(), platform::FileLock::State::held_elsewhere);
    }
    // The first lock was destroyed at the end of the block, so the path is free again.
    EXPECT_EQ(platform::FileLock(path).state(), platform::FileLock::State::held);
    // A lock file inside a folder that does not exist cannot be created, which is reported as
    // unavailable rather than held_elsewhere.
    EXPECT_EQ(platform::FileLock(path / "no folder" / "x.lock").state(),
              platform::FileLock::State::unavailable);
    std::filesystem::remove(path);
}

TEST(TypeName, IsTheNameAReaderWrites) {
    EXPECT_EQ(platform::readable_type_name(typeid(std::runtime_error)), "std::runtime_error");
    EXPECT_EQ(platform::readable_type_name(typeid(std::system_error)), "std::system_error");
}

// A key no running program and no other test uses.
std::string channel_key(const std::string& purpose) {
    // The process id keeps concurrent runs apart, and the static counter gives each call in one
    // run a new key.
    static int counter = 0;
#ifdef _WIN32
    const auto process = GetCurrentProcessId();
#else
    const auto process = getpid();
#endif
    return "pinvora_test_commands_" + purpose + "_" + std::to_string(process) + "_" +
           std::to_string(++counter);
}

// Sends `word` from another thread while this one serves the listener as the program's event
// loop does, and gives the sender's answer.
platform::Delivery send_while_listening(platform::CommandListener& listener,
                                        const std::string& word, const std::string& key) {
    // The sender waits for the listener's answer, so it runs on its own thread while this thread
    // takes the listener's part.
    auto answer = std::async(std::launch::async,
                             [word, key] { return platform::send_command_word(word, key); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Stops once the answer is ready or after 20 seconds; each pass waits at most 20 ms for input
    // before handing pending work to the listener.
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < end) {
#ifdef _WIN32
        MSG message = {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
#else
        // On other systems it waits up to 20 ms for the listener's descriptor to become readable.
        pollfd waiting = {listener.descriptor(), POLLIN, 0};
        poll(&waiting, 1, 20);
#endif
        // Called on every pass, also when nothing arrived within the 20 ms, so the listener must
        // cope with having nothing to take.
        listener.take_waiting();
    }
    return answer.get();
}

TEST(CommandChannel, EveryCommandArrivesAsItselfAndIsAccepted) {
    const std::string key = channel_key("each");
    std::vector<platform::Command> received;
    // The callback records commands in arrival order, so the final comparison checks both the
    // commands and their order.
    const auto listener = platform::listen_for_commands(
        [&received](platform::Command command) { received.push_back(command); }, key);
    const std::vector<platform::Command> sent = {
        platform::Command::new_note, platform::Command::toggle_notes, platform::Command::search,
        platform::Command::quit};
    // Each word comes from command_word, so the words a sender uses must be exactly those the
    // listener accepts.
    for (const platform::Command command : sent) {
        EXPECT_EQ(
            send_while_listening(*listener, std::string(platform::command_word(command)), key),
            platform::Delivery::accepted)
            << platform::command_word(command);
    }
    EXPECT_EQ(received, sent);
}

TEST(CommandChannel, AnyOtherWordIsRefusedAndDoesNothing) {
    const std::string key = channel_key("unknown");
    int received = 0;
    const auto listener =
        platform::listen_for_commands([&received](platform::Command) { ++received; }, key);
    // Only exact command words are accepted: a case change, a trailing space or newline, the
    // underscore spelling new_note, a flag form, two words, an appended shell command, a 4096-byte
    // word and a word with a trailing NUL are all refused.
    for (const std::string& word : std::vector<std::string>{
             "", "QUIT", "quit ", "new_note", "--new-note", "quit\nquit", "quit\n",
             "search;rm -rf ~", std::string(4096, 'q'), std::string("quit\0", 5)}) {
        EXPECT_EQ(send_while_listening(*listener, word, key), platform::Delivery::refused)
            << word.substr(0, 20);
    }
    EXPECT_EQ(received, 0);
    // A refusal leaves the channel open for the next command.
    EXPECT_EQ(send_while_listening(*listener, "search", key), platform::Delivery::accepted);
    EXPECT_EQ(received, 1);
}

TEST(CommandChannel, WithoutAListenerNothingIsDelivered) {
    const std::string key = channel_key("none");
    // Before any listener exists for the key, the sender reports no_listener.
    EXPECT_EQ(platform::send_command(platform::Command::new_note, key),
              platform::Delivery::no_listener);
    {
        // This listener is destroyed at the end of its block, before the second send.
        const auto listener = platform::listen_for_commands([](platform::Command) {}, key);
    }
    // Once the program stops listening, a command finds nothing to reach.
    EXPECT_EQ(platform::send_command(platform::Command::new_note, key),
              platform::Delivery::no_listener);
}

#ifndef _WIN32
TEST(OtherSystems, WindowsOnlyServicesReportThemselvesUnavailable) {
    // Off Windows the factories give null, the hotkey reader finds no id even in a non-null
    // message, and file_version gives an empty string.
    EXPECT_EQ(platform::make_native_hotkey_backend(), nullptr);
    int not_a_message = 0;
    EXPECT_FALSE(platform::hotkey_id_from_native_message(&not_a_message).has_value());
    EXPECT_EQ(platform::file_version(L"/bin/sh"), "");
    EXPECT_EQ(platform::listen_for_quit_requests([] {}), nullptr);
}

TEST(SingleInstancePosix, ASecondCheckerIsRunningUntilTheFirstCloses) {
    const std::string key = "pinvora_test_second_" + std::to_string(getpid());
    platform::SingleInstanceChecker first(key);
    EXPECT_FALSE(first.is_running());
    EXPECT_TRUE(platform::SingleInstanceChecker(key).is_running());
    first.close();
    // After close, the key is free for the next checker.
    EXPECT_FALSE(platform::SingleInstanceChecker(key).is_running());
}

// A child process that takes a hold (a lock, a listener) with `take`, reports whether it got
// it, and keeps it until it is killed without a word. `take` keeps what it took in a static:
// the child waits after it has returned.
class ForkedHolder {
public:
    explicit ForkedHolder(const std::function<bool()>& take) {
        // The pipe carries one byte from child to parent: y when take succeeded, n otherwise.
        int ready[2];
        if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
        _pid = fork();
        if (_pid == 0) {
            // Child branch: after reporting, pause keeps the hold until a signal ends the process.
            const char byte = take() ? 'y' : 'n';
            [[maybe_unused]] const auto written = write(ready[1], &byte, 1);
            pause();
            // _exit skips destructors and exit handlers, so nothing the child took is released in
            // an orderly way.
            _exit(0);
        }
        char byte = 0;
        // If fork failed, _pid is negative and no read happens; held is true only for a y byte.
        _held = _pid > 0 && read(ready[0], &byte, 1) == 1 && byte == 'y';
        close(ready[0]);
        close(ready[1]);
    }
    ~ForkedHolder() { kill_it(); }
    bool held() const { return _held; }
    // SIGKILL gives the child no chance to clean up, as the killed-holder tests need; waitpid
    // reaps it so the hold is gone when this returns, and _pid = -1 makes a second call, as from
    // the destructor, do nothing.
    void kill_it() {
        if (_pid <= 0) return;
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

private:
    pid_t _pid = -1;
    bool _held = false;
};

TEST(SingleInstancePosix, AKilledHolderLeavesNothingStuck) {
    const std::string key = "pinvora_test_killed_" + std::to_string(getpid());
    ForkedHolder holder([&key] {
        // A fresh key means the child's checker should be the first; take reports success only
        // when it sees no other holder.
        static platform::SingleInstanceChecker checker(key);
        return !checker.is_running();
    });
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(platform::SingleInstanceChecker(key).is_running());
    holder.kill_it();
    // The child ran no cleanup, so the system itself must have released the checker's hold.
    EXPECT_FALSE(platform::SingleInstanceChecker(key).is_running());
}

TEST(FileLockPosix, AKilledHolderLeavesTheLockFree) {
    // The process id in the name keeps concurrent runs apart.
    const std::string path = "/tmp/pinvora_test_file_lock_" + std::to_string(getpid());
    ForkedHolder holder([&path] {
        static std::optional<platform::FileLock> lock;
        lock.emplace(path);
        return lock->state() == platform::FileLock::State::held;
    });
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(platform::FileLock(path).state(), platform::FileLock::State::held_elsewhere);
    holder.kill_it();
    // The killed child's lock is free, so this process now holds it.
    EXPECT_EQ(platform::FileLock(path).state(), platform::FileLock::State::held);
    unlink(path.c_str());
}

std::string command_socket_path(const std::string& key) {
    // The runtime folder, then the key with .commands; the only caller checks first that
    // XDG_RUNTIME_DIR is set.
    return std::string(getenv("XDG_RUNTIME_DIR")) + "/" + key + ".commands";
}

TEST(CommandChannelPosix, AKilledListenersSocketIsTakenOverByTheNextOne) {
    if (getenv("XDG_RUNTIME_DIR") == nullptr) GTEST_SKIP() << "needs a runtime folder";
    const std::string key = channel_key("killed");
    ForkedHolder holder([&key] {
        static auto listener = platform::listen_for_commands([](platform::Command) {}, key);
        return listener != nullptr;
    });
    ASSERT_TRUE(holder.held());
    holder.kill_it();
    struct stat status = {};
    // The socket file stays behind after the kill, so the next listener must deal with a stale
    // one.
    ASSERT_EQ(stat(command_socket_path(key).c_str(), &status), 0) << "the killed one left it";
    // Connecting to the stale socket finds nobody and is reported as no_listener.
    EXPECT_EQ(platform::send_command(platform::Command::quit, key),
              platform::Delivery::no_listener);

    std::vector<platform::Command> received;
    const auto listener = platform::listen_for_commands(
        [&received](platform::Command command) { received.push_back(command); }, key);
    ASSERT_EQ(stat(command_socket_path(key).c_str(), &status), 0);
    // Only the permission bits are compared: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "only the user may connect";
    // The hyphenated word new-note is the one that arrives as Command::new_note.
    EXPECT_EQ(send_while_listening(*listener, "new-note", key), platform::Delivery::accepted);
    EXPECT_EQ(received, std::vector<platform::Command>{platform::Command::new_note});
}

TEST(CommandChannelPosix, AnotherUserReachesNoListener) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run a process as another user";
    const std::string key = channel_key("stranger");
    int received = 0;
    const auto listener =
        platform::listen_for_commands([&received](platform::Command) { ++received; }, key);
    // The stranger's attempt runs in a child process, while this one serves the listener.
    const pid_t stranger = fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        // The group is dropped before the user, since once the user is no longer root setgid is no
        // longer permitted; exit code 3 marks a failed drop.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        // Exit code 1 when the stranger's command was accepted and 0 otherwise, read back by the
        // parent below.
        _exit(platform::send_command(platform::Command::quit, key) == platform::Delivery::accepted
                  ? 1
                  : 0);
    }
    int status = 0;
    // Up to 500 passes of 20 ms, about ten seconds, serving the listener while checking on the
    // child without blocking.
    for (int waited = 0; waited < 500 && waitpid(stranger, &status, WNOHANG) == 0; ++waited) {
        pollfd waiting = {listener->descriptor(), POLLIN, 0};
        // take_waiting is called only when the descriptor is readable.
        if (poll(&waiting, 1, 20) > 0) listener->take_waiting();
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the stranger's command was accepted";
    EXPECT_EQ(received, 0);
}

TEST(SingleInstancePosix, ALockFileOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string key = "pinvora_test_foreign_" + std::to_string(getpid());
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    // Mirrors where the checker keeps its lock file: the runtime folder when XDG_RUNTIME_DIR is an
    // absolute path, otherwise a file under /tmp.
    const std::string path = (runtime != nullptr && runtime[0] == '/')
                                 ? std::string(runtime) + "/" + key + ".lock"
                                 : "/tmp/" + key + "-0.lock";
    { platform::SingleInstanceChecker create(key); }
    // The checker made and destroyed just above leaves its lock file, which is then given to
    // another user and group.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    // A lock file owned by someone else is refused with std::system_error rather than used.
    EXPECT_THROW(platform::SingleInstanceChecker{key}, std::system_error);
    unlink(path.c_str());
}
#endif

#ifdef _WIN32
// The Windows tests make the real system calls; scripts/wine-tests runs them under Wine.

constexpr const char* HELPER_FLAG = "--platform-helper";
// Bound in milliseconds on each wait for a helper, so a stuck helper fails a test instead of
// hanging it.
constexpr DWORD HELPER_TIMEOUT_MS = 20000;

// The combination a helper process holds while a test tries to take it.
constexpr unsigned BUSY_MODIFIERS = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
// Registered by the hotkey helper in run_helper, then tried by the test in this process.
constexpr unsigned BUSY_KEY = VK_F9;

std::wstring widen_ascii(const std::string& text) {
    // Copies each byte into one wide character, which gives the right text only for ASCII.
    return {text.begin(), text.end()};
}

std::wstring own_path() {
    std::wstring path(MAX_PATH, L'\0');
    // The returned length, without the terminating null, trims the buffer.
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path;
}

std::wstring beside_own_executable(const std::wstring& name) {
    const std::wstring path = own_path();
    // Keeps everything up to and including the last slash or backslash; with none, npos + 1 wraps
    // to 0 and name alone is returned.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// Names that no other test, and no other run, uses at the same time.
std::string unique_name(const std::string& purpose) {
    static int counter = 0;
    return "pinvora_test_" + purpose + "_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(++counter);
}

std::string ready_event_name(const std::string& base) {
    // The Local prefix puts the event in the session namespace, where both processes find it by
    // name.
    return "Local\\" + base + "_ready";
}
std::string release_event_name(const std::string& base) {
    return "Local\\" + base + "_release";
}

// This test executable started again as a helper that takes a system resource (`role`), says
// so through an event, and keeps it until released or killed.
class HelperProcess {
public:
    HelperProcess(const std::string& role, const std::string& argument) {
        const std::string base = unique_name("helper");
        // Both events are manual-reset and start unsignalled, so a signal stays set and a later
        // wait cannot miss it.
        _ready = CreateEventA(nullptr, TRUE, FALSE, ready_event_name(base).c_str());
        _release = CreateEventA(nullptr, TRUE, FALSE, release_event_name(base).c_str());
        // The quoted path is argv[0], then the flag, role, argument and base name: main takes
        // helper mode only with exactly five arguments.
        std::wstring command = L"\"" + own_path() + L"\" " + widen_ascii(HELPER_FLAG) + L" " +
                               widen_ascii(role) + L" " + widen_ascii(argument) + L" " +
                               widen_ascii(base);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        // CreateProcessW may write into the command line, hence the mutable buffer; on failure
        // _process stays null, so is_ready is false and the destructor does not kill.
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            return;
        }
        CloseHandle(process.hThread);
        _process = process.hProcess;
        // The helper either signals or ends early because it could not take the resource.
        const HANDLE waits[] = {_ready, _process};
        // Ready only when the ready event, index 0, fires first; the helper ending early, which
        // fires the process handle at index 1, or the timeout leaves it false.
        _is_ready = WaitForMultipleObjects(2, waits, FALSE, HELPER_TIMEOUT_MS) == WAIT_OBJECT_0;
    }

    ~HelperProcess() {
        // finish and kill null _process, so a helper already ended is not ended again.
        if (_process != nullptr) kill();
        CloseHandle(_ready);
        CloseHandle(_release);
    }

    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool is_ready() const { return _is_ready; }

    // Lets the helper give the resource back and end by itself.
    void finish() {
        SetEvent(_release);
        wait_for_end();
    }

    // Ends the helper without giving it a chance to clean up.
    void kill() {
        // The exit code is not read by any test here.
        TerminateProcess(_process, 9);
        wait_for_end();
    }

private:
    void wait_for_end() {
        WaitForSingleObject(_process, HELPER_TIMEOUT_MS);
        CloseHandle(_process);
        _process = nullptr;
    }

    HANDLE _ready = nullptr;
    HANDLE _release = nullptr;
    HANDLE _process = nullptr;
    bool _is_ready = false;
};

// The helper's side: take the resource, signal, wait to be released. Non-zero when the
// resource could not be taken.
int run_helper(const std::string& role, const std::string& argument, const std::string& base) {
    // Each event is opened with only the right this side uses: setting ready, waiting on release.
    const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready_event_name(base).c_str());
    const HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, release_event_name(base).c_str());
    // Exit code 2 when the parent's events are missing; the parent then sees the process end and
    // reports not ready.
    if (ready == nullptr || release == nullptr) return 2;
    // Signals the parent, then keeps the calling scope, and with it the resource, alive until
    // released or until the timeout.
    auto hold = [&] {
        SetEvent(ready);
        WaitForSingleObject(release, HELPER_TIMEOUT_MS);
        return 0;
    };
    if (role == "mutex") {
        platform::SingleInstanceChecker checker(argument);
        // Exit code 3 when another checker already holds the key.
        return checker.is_running() ? 3 : hold();
    }
    if (role == "file_lock") {
        const platform::FileLock lock(argument);
        // Exit code 6 when the lock is held elsewhere or unavailable.
        return lock.state() == platform::FileLock::State::held ? hold() : 6;
    }
    if (role == "hotkey") {
        auto backend = platform::make_native_hotkey_backend();
        unsigned long error = 0;
        // Exit code 4 when the busy combination could not be registered.
        return backend->register_hotkey(1, BUSY_MODIFIERS, BUSY_KEY, error) ? hold() : 4;
    }
    if (role == "ask-to-quit") {
        // What the installer does: find the running program's window by its class, ask.
        const HWND window = FindWindowW(platform::QUIT_REQUEST_WINDOW_CLASS, nullptr);
        // Exit code 6 here too when no window of that class exists or the post fails; 5 below
        // marks an unknown role.
        return window != nullptr && PostMessageW(window, WM_CLOSE, 0, 0) ? hold() : 6;
    }
    return 5;
}

enum class HolderEnd { exits, is_killed };

TEST(SingleInstanceWin, SecondProcessIsRunningUntilTheFirstEnds) {
    // Both ways of ending must free the name: an orderly exit and TerminateProcess.
    for (const HolderEnd end : {HolderEnd::exits, HolderEnd::is_killed}) {
        SCOPED_TRACE(end == HolderEnd::exits ? "holder exits" : "holder is killed");
        const std::string key = unique_name("mutex");
        HelperProcess holder("mutex", key);
        ASSERT_TRUE(holder.is_ready());
        EXPECT_TRUE(platform::SingleInstanceChecker(key).is_running());
        end == HolderEnd::exits ? holder.finish() : holder.kill();
        const platform::SingleInstanceChecker after(key);
        EXPECT_FALSE(after.is_running());
        // The new checker must hold a handle of its own once the previous holder is gone.
        EXPECT_TRUE(after.holds_handle());
    }
}

TEST(FileLockWin, AKilledHolderLeavesTheLockFree) {
    // In the folder both processes start in: a helper's arguments are ASCII.
    const std::string path = unique_name("lock") + ".lock";
    HelperProcess holder("file_lock", path);
    ASSERT_TRUE(holder.is_ready());
    // The helper's lock is held_elsewhere from here, and free once TerminateProcess has ended the
    // helper.
    EXPECT_EQ(platform::FileLock(path).state(), platform::FileLock::State::held_elsewhere);
    holder.kill();
    EXPECT_EQ(platform::FileLock(path).state(), platform::FileLock::State::held);
    std::filesystem::remove(path);
}

TEST(SingleInstanceWin, ClosingTheLastHandleFreesTheName) {
    const std::string key = unique_name("mutex");
    platform::SingleInstanceChecker first(key);
    EXPECT_FALSE(first.is_running());
    EXPECT_TRUE(platform::SingleInstanceChecker(key).is_running());
    first.close();
    EXPECT_FALSE(platform::SingleInstanceChecker(key).is_running());
}

TEST(AppIdentityWin, SettingTheTaskbarIdentityDoesNotThrow) {
    EXPECT_NO_THROW(platform::set_app_user_model_id());
}

class HotkeysWin : public ::testing::Test {
protected:
    // Two ids let one test show a second registration of the same keys failing.
    static constexpr int FIRST_ID = 0xB000;
    static constexpr int SECOND_ID = 0xB001;

    void SetUp() override {
        backend = platform::make_native_hotkey_backend();
        // An ASSERT in SetUp stops the test before its body runs with a null backend.
        ASSERT_NE(backend, nullptr);
    }
    void TearDown() override {
        // Unregistering both ids after every test keeps a combination from staying taken when a
        // test fails halfway.
        backend->unregister_hotkey(FIRST_ID);
        backend->unregister_hotkey(SECOND_ID);
    }

    bool take(int id, unsigned modifiers, unsigned key) {
        // Reset so error holds only the code of this registration.
        error = 0;
        return backend->register_hotkey(id, modifiers, key, error);
    }

    std::unique_ptr<platform::HotkeyBackend> backend;
    unsigned long error = 0;
};

TEST_F(HotkeysWin, FreeCombinationRegistersAndUnregisterReleasesIt) {
    constexpr unsigned modifiers = MOD_CONTROL | MOD_ALT | MOD_NOREPEAT;
    ASSERT_TRUE(take(FIRST_ID, modifiers, VK_F7));
    // Registering the same combination again, even from this process under another id, fails.
    EXPECT_FALSE(take(SECOND_ID, modifiers, VK_F7));
    EXPECT_EQ(error, static_cast<unsigned long>(ERROR_HOTKEY_ALREADY_REGISTERED));
    backend->unregister_hotkey(FIRST_ID);
    EXPECT_TRUE(take(SECOND_ID, modifiers, VK_F7));
}

TEST_F(HotkeysWin, CombinationHeldByAnotherProcessFailsWithItsErrorCode) {
    HelperProcess holder("hotkey", "-");
    ASSERT_TRUE(holder.is_ready());
    // The helper holds the combination, so registering it here fails.
    EXPECT_FALSE(take(FIRST_ID, BUSY_MODIFIERS, BUSY_KEY));
    EXPECT_EQ(error, 1409ul);
    holder.finish();
    EXPECT_TRUE(take(FIRST_ID, BUSY_MODIFIERS, BUSY_KEY));
}

TEST_F(HotkeysWin, IdIsReadOnlyFromHotkeyMessages) {
    // Two messages posted to this thread's queue: an application message whose wParam carries an
    // id, and a hotkey message.
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, SECOND_ID, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_HOTKEY, FIRST_ID, MAKELPARAM(MOD_ALT, VK_F6));
    MSG other = {};
    MSG hotkey = {};
    // Each filter takes one message out of the queue by its type.
    ASSERT_TRUE(PeekMessageW(&other, nullptr, WM_APP, WM_APP, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&hotkey, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE));
    // Only WM_HOTKEY gives an id; another message carrying an id in wParam does not, and a null
    // message gives none.
    EXPECT_FALSE(platform::hotkey_id_from_native_message(&other).has_value());
    EXPECT_EQ(platform::hotkey_id_from_native_message(&hotkey), FIRST_ID);
    EXPECT_FALSE(platform::hotkey_id_from_native_message(nullptr).has_value());
}

// A visible top-level window with the keyboard focus, so that key presses reach this thread.
class FocusedWindow {
public:
    explicit FocusedWindow(const std::wstring& title) {
        WNDCLASSW window_class = {};
        // The default window procedure suffices: the window only has to exist and hold the focus.
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = CLASS_NAME;
        RegisterClassW(&window_class);
        _window =
            CreateWindowExW(0, CLASS_NAME, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                            320, 200, nullptr, nullptr, window_class.hInstance, nullptr);
        // Foreground and focus make the input from SendInput or the X keyboard reach this thread.
        SetForegroundWindow(_window);
        SetFocus(_window);
    }
    ~FocusedWindow() {
        // The window is destroyed before its class is unregistered, since a class still in use
        // cannot be unregistered.
        DestroyWindow(_window);
        UnregisterClassW(CLASS_NAME, GetModuleHandleW(nullptr));
    }
    FocusedWindow(const FocusedWindow&) = delete;
    FocusedWindow& operator=(const FocusedWindow&) = delete;

private:
    static constexpr const wchar_t* CLASS_NAME = L"PinvoraHotkeyTestWindow";
    HWND _window = nullptr;
};

// Pumps this thread's messages the way an event loop does and returns the id that
// hotkey_id_from_native_message finds in the first hotkey message.
std::optional<std::intptr_t> wait_for_hotkey_id(DWORD timeout_ms) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    MSG message = {};
    while (GetTickCount64() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Each message is checked before dispatch, so the first hotkey message ends the wait
            // with its id.
            if (auto id = platform::hotkey_id_from_native_message(&message)) return id;
            DispatchMessageW(&message);
        }
        // Waits up to 50 ms for new input so the loop does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return std::nullopt;
}

void press_through_send_input(const std::vector<WORD>& keys) {
    std::vector<INPUT> inputs;
    // All presses come first, in the given order, then all releases in the same order:
    // {VK_CONTROL, VK_SHIFT, 'N'} gives six inputs, three down then three up.
    for (const bool release : {false, true}) {
        for (const WORD key : keys) {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = key;
            input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
            inputs.push_back(input);
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Wine's own way of starting a Linux program, absent on Windows.
using UnixSpawn = int (*)(char* const arguments[], int wait);

UnixSpawn find_unix_spawn() {
    // GetProcAddress gives null when the export is missing, and the caller then skips the X
    // keyboard case.
    return reinterpret_cast<UnixSpawn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
}

// Presses the keys on the X display under Wine, as a user's keyboard would: the X server
// sends them to the focused window and Wine turns them into Windows input.
bool press_on_x_keyboard(UnixSpawn spawn, const std::string& window_title,
                         const std::string& keys) {
    // xdotool waits for a window with this title, waits until it has the focus, then presses the
    // keys.
    std::vector<std::string> words = {"xdotool",     "search", "--sync", "--name", window_title,
                                      "windowfocus", "--sync", "key",    keys};
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    // Only a zero result counts as success.
    return spawn(arguments.data(), 1) == 0;
}

enum class KeySource { send_input, x_keyboard };

class PressedHotkeyWin : public HotkeysWin, public ::testing::WithParamInterface<KeySource> {};

TEST_P(PressedHotkeyWin, ArrivesAsNativeMessageCarryingTheId) {
    const UnixSpawn spawn = find_unix_spawn();
    // The X keyboard case is skipped outside Wine; the SendInput case always runs.
    if (GetParam() == KeySource::x_keyboard && spawn == nullptr) {
        GTEST_SKIP() << "the X keyboard exists under Wine only";
    }
    const std::string title = unique_name("hotkey_window");
    const FocusedWindow window(widen_ascii(title));
    // MOD_NOREPEAT keeps a held key from producing several hotkey messages.
    ASSERT_TRUE(take(SECOND_ID, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, 'N'));
    if (GetParam() == KeySource::send_input) {
        press_through_send_input({VK_CONTROL, VK_SHIFT, 'N'});
    } else {
        ASSERT_TRUE(press_on_x_keyboard(spawn, title, "ctrl+shift+n"));
    }
    // Up to five seconds for the hotkey message to arrive with the registered id.
    EXPECT_EQ(wait_for_hotkey_id(5000), SECOND_ID);
}

INSTANTIATE_TEST_SUITE_P(KeySources, PressedHotkeyWin,
                         ::testing::Values(KeySource::send_input, KeySource::x_keyboard),
                         [](const auto& test_info) {
                             return test_info.param == KeySource::send_input ? "SendInput"
                                                                             : "XKeyboard";
                         });

// Pumps this thread's messages, as an event loop does, until `done` holds or the time is up.
bool pump_messages_until(const std::function<bool()>& done, DWORD timeout_ms) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    MSG message = {};
    // done is checked before each pass and once more on return, so a condition met during the last
    // wait still counts.
    while (!done() && GetTickCount64() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return done();
}

HWND quit_request_window() {
    return FindWindowW(platform::QUIT_REQUEST_WINDOW_CLASS, nullptr);
}

TEST(QuitRequestWin, AnotherProcessAsksAndTheListenerHearsEachRequest) {
    int requests = 0;
    {
        const auto listener = platform::listen_for_quit_requests([&requests] { ++requests; });
        // Listening creates a window of the quit request class, which must stay hidden.
        ASSERT_NE(quit_request_window(), nullptr);
        EXPECT_FALSE(IsWindowVisible(quit_request_window()));
        HelperProcess asker("ask-to-quit", "-");
        ASSERT_TRUE(asker.is_ready());
        // The helper posts WM_CLOSE, so the request arrives only while this thread pumps messages.
        EXPECT_TRUE(pump_messages_until([&] { return requests == 1; }, 5000));
        asker.finish();
        // The request leaves the window in place: a second one is heard too, also when sent.
        ASSERT_NE(quit_request_window(), nullptr);
        // SendMessageW runs the window procedure before returning, so the count is already 2
        // without pumping.
        SendMessageW(quit_request_window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(requests, 2);
    }
    // Once the program stops listening, nothing is left to ask.
    EXPECT_EQ(quit_request_window(), nullptr);
    // A new listener after the old one ended makes a window again.
    const auto again = platform::listen_for_quit_requests([&requests] { ++requests; });
    SendMessageW(quit_request_window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(requests, 3);
}

// The per-user Run key that starts programs at login.
std::optional<std::wstring> run_key_value() {
    wchar_t value[1024];
    // The size is given in bytes, not characters.
    DWORD size = sizeof value;
    const LONG result =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                     L"Pinvora", RRF_RT_REG_SZ, nullptr, value, &size);
    if (result != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(value);
}

TEST(AutostartWin, TheRunKeyValueIsWrittenAndRemoved) {
    platform::write_autostart(true, L"C:/Program Files/Заметки/Pinvora.exe");
    // The path is stored quoted, with slashes turned into backslashes and the non-ASCII folder
    // name kept.
    EXPECT_EQ(run_key_value(), L"\"C:\\Program Files\\Заметки\\Pinvora.exe\"");
    platform::write_autostart(false, L"C:/Program Files/Заметки/Pinvora.exe");
    EXPECT_FALSE(run_key_value().has_value());
    // Removing a value that is not there must not throw.
    EXPECT_NO_THROW(platform::write_autostart(false, L"C:/Pinvora.exe"));
}

TEST(VersionInfoWin, ReadsTheProgramsVersionResource) {
    EXPECT_EQ(platform::file_version(beside_own_executable(L"version_probe.exe")), "1.0.1.0");
}

TEST(VersionInfoWin, FileWithoutVersionResourceGivesNoVersion) {
    // An executable without a version resource and a missing file both give an empty string.
    EXPECT_EQ(platform::file_version(own_path()), "");
    EXPECT_EQ(platform::file_version(beside_own_executable(L"no_such_file.exe")), "");
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Helper mode is checked before GoogleTest parses the arguments, so a helper takes its
    // resource and never runs the tests.
    if (argc == 5 && std::string(argv[1]) == HELPER_FLAG)
        return run_helper(argv[2], argv[3], argv[4]);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
