#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/command_channel.h"

// What the program was started to do: its arguments after Qt took its own options out.
struct CommandLine {
    enum class Kind {
        start,    // no argument: run, or leave silently when a copy runs already
        command,  // hand `command` to the running copy, or start and do it
        help,     // print the list of arguments
        invalid,  // tell `error` and end with INVALID_ARGUMENTS_EXIT_CODE
    };
    Kind kind = Kind::start;
    std::optional<platform::Command> command;
    QString error;
};

inline constexpr int INVALID_ARGUMENTS_EXIT_CODE = 2;

CommandLine parse_command_line(const QStringList& arguments);

// The list of arguments for the user, the program called `program`.
QString command_line_help(const QString& program);

// Shows a text meant for the terminal: on the output (errors on the error stream), or in a box
// when the program has no terminal (a windowed program started from a shortcut).
void tell_on_terminal(const QString& text, bool is_error);
