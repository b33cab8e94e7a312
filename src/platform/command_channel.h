#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/product_name.h"
#include "platform/single_instance.h"

namespace platform {

// What another start of the program may ask the running copy to do. Nothing else travels:
// a listener answers every other word with a refusal and does nothing.
enum class Command { new_note, toggle_notes, search, quit };

// The word a command travels as.
std::string_view command_word(Command command);
// The command a received word names, or nothing for any other word.
std::optional<Command> command_from_word(std::string_view word);

// Takes commands for as long as it lives. Where the system hands them in through the thread's
// message loop (Windows), descriptor() is -1 and take_waiting() does nothing; elsewhere the
// caller watches descriptor() and calls take_waiting() whenever it is readable.
class CommandListener {
public:
    virtual ~CommandListener() = default;
    virtual int descriptor() const = 0;
    virtual void take_waiting() = 0;
};

// Windows: the class of the hidden window that takes the commands; its title is the key.
inline constexpr const wchar_t* COMMAND_WINDOW_CLASS = L"" PINVORA_NAME ".Command";

// Starts listening on the calling thread for starts of the same user: on Windows a hidden
// window in the session, elsewhere a socket in the user's runtime folder. `on_command` runs on
// the calling thread, once per accepted command. Throws std::system_error when the channel
// cannot be opened.
std::unique_ptr<CommandListener> listen_for_commands(std::function<void(Command)> on_command,
                                                     const std::string& key = DEFAULT_APP_KEY);

enum class Delivery {
    accepted,     // the running copy took the command
    refused,      // it answered, but not with yes (an unknown word)
    no_listener,  // no copy of this user listens
};

// Hands `word` to the listening copy of this user and waits for its answer.
Delivery send_command_word(std::string_view word, const std::string& key = DEFAULT_APP_KEY);

inline Delivery send_command(Command command, const std::string& key = DEFAULT_APP_KEY) {
    return send_command_word(command_word(command), key);
}

}  // namespace platform
