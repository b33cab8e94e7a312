/*
 * Maps each Command to the word it travels as, and back again, by a linear search of one
 * four-entry table.
 */
#include "platform/command_channel.h"

#include <array>
#include <utility>

namespace platform {

namespace {

constexpr std::array<std::pair<Command, std::string_view>, 4> WORDS = {{
    {Command::new_note, "new-note"},
    {Command::toggle_notes, "toggle-notes"},
    {Command::search, "search"},
    {Command::quit, "quit"},
}};

}  // namespace

std::string_view command_word(Command command) {
    for (const auto& [known, word] : WORDS) {
        if (known == command) return word;
    }
    // A Command outside the table gets an empty word, which command_from_word never matches.
    return {};
}

std::optional<Command> command_from_word(std::string_view word) {
    for (const auto& [command, known] : WORDS) {
        if (known == word) return command;
    }
    return std::nullopt;
}

}  // namespace platform
