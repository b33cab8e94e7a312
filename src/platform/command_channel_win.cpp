#include <memory>
#include <utility>

#include "platform/command_channel.h"
#include "platform/hidden_window_win.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// Marks a WM_COPYDATA as a command of ours ("PINV"); other data is refused.
constexpr ULONG_PTR COMMAND_DATA_TAG = 0x50494E56;
// Longer than every command word: a sender that brings more is not one of ours.
constexpr DWORD MAX_WORD = 32;
// The running copy answers from its event loop, which a long operation can hold a while. Not
// "abort if hung": a copy busy with its start looks hung to Windows, yet answers soon after.
constexpr UINT ANSWER_WAIT_MS = 10000;
constexpr LRESULT ACCEPTED = 1;
constexpr LRESULT REFUSED = 0;

// The command that a WM_COPYDATA carries, or nothing when it carries anything else.
std::optional<Command> command_in(const COPYDATASTRUCT& data) {
    if (data.dwData != COMMAND_DATA_TAG || data.cbData > MAX_WORD || data.lpData == nullptr) {
        return std::nullopt;
    }
    return command_from_word(std::string_view(static_cast<const char*>(data.lpData), data.cbData));
}

class CommandWindow final : public CommandListener {
public:
    CommandWindow(std::function<void(Command)> on_command, const std::string& key)
        : _window(COMMAND_WINDOW_CLASS, widen(key),
                  [on_command = std::move(on_command)](UINT message, WPARAM,
                                                       LPARAM lparam) -> std::optional<LRESULT> {
                      if (message != WM_COPYDATA) return std::nullopt;
                      const std::optional<Command> command =
                          command_in(*reinterpret_cast<const COPYDATASTRUCT*>(lparam));
                      if (!command) return REFUSED;
                      on_command(*command);
                      return ACCEPTED;
                  }) {}

    // The commands come through the thread's message loop.
    int descriptor() const override { return -1; }
    void take_waiting() override {}

private:
    HiddenWindow _window;
};

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The user a process runs as, as the bytes of its security identifier; empty when unknown.
std::string user_of(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    const UniqueHandle owned_token(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid)) return {};
    return std::string(static_cast<const char*>(sid), GetLengthSid(sid));
}

// Whether the process belongs to this user: a command goes to the user's own copy only, never
// to a window another account put up in the same session.
bool process_of_this_user(DWORD process_id) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) return false;
    const std::string owner = user_of(process.get());
    return !owner.empty() && owner == user_of(GetCurrentProcess());
}

}  // namespace

std::unique_ptr<CommandListener> listen_for_commands(std::function<void(Command)> on_command,
                                                     const std::string& key) {
    return std::make_unique<CommandWindow>(std::move(on_command), key);
}

Delivery send_command_word(std::string_view word, const std::string& key) {
    const HWND window = FindWindowW(COMMAND_WINDOW_CLASS, widen(key).c_str());
    if (window == nullptr) return Delivery::no_listener;
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (!process_of_this_user(process_id)) return Delivery::no_listener;
    // The user's key press went to this start: the running copy may bring its window (a new
    // note, the search) to the front, which Windows allows only when this start passes it on.
    AllowSetForegroundWindow(process_id);
    std::string text(word);
    COPYDATASTRUCT data = {};
    data.dwData = COMMAND_DATA_TAG;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = text.data();
    DWORD_PTR answer = REFUSED;
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK,
                            ANSWER_WAIT_MS, &answer) == 0) {
        return Delivery::refused;
    }
    return static_cast<LRESULT>(answer) == ACCEPTED ? Delivery::accepted : Delivery::refused;
}

}  // namespace platform
