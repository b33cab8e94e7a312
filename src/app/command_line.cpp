/*
 * Turns the program's arguments into a CommandLine and builds the help text, both from the single
 * ARGUMENTS table. An entry added there is therefore recognised and listed in the help at once.
 * tell_on_terminal writes a message to the standard streams, or shows it in a box when there is no
 * error stream.
 */
#include "app/command_line.h"

#include <cstdio>

#include "common/text.h"
#include "platform/console.h"
#include "platform/product_name.h"
#include "widgets/dialogs.h"

namespace {

// One accepted argument: the exact text to match, the command it stands for and the line shown for
// it in the help.
struct Argument {
    QLatin1StringView text;
    platform::Command command;
    QStringView meaning;
};

constexpr Argument ARGUMENTS[] = {
    {QLatin1StringView("--new-note"), platform::Command::new_note, u"создать новую заметку"},
    {QLatin1StringView("--toggle-notes"), platform::Command::toggle_notes,
     u"показать или скрыть все заметки"},
    {QLatin1StringView("--search"), platform::Command::search, u"открыть поиск по заметкам"},
    {QLatin1StringView("--quit"), platform::Command::quit,
     u"сохранить все заметки и закрыть программу (если она не запущена, ничего не делает)"},
};

bool asks_for_help(const QString& argument) {
    return argument == QLatin1StringView("--help") || argument == QLatin1StringView("-h");
}

// Every parse error ends with a pointer to --help, so callers show the error text as it is.
CommandLine invalid(const QString& error) {
    return {CommandLine::Kind::invalid, std::nullopt,
            error + QStringLiteral("\nСписок аргументов: --help")};
}

}  // namespace

// Returns the default CommandLine (Kind::start) for no arguments. Help is checked before the
// table, and the match is exact and case-sensitive. Any second argument makes the whole line
// invalid, with all the arguments quoted, even when each one alone would be known.
CommandLine parse_command_line(const QStringList& arguments) {
    if (arguments.isEmpty()) return {};
    if (arguments.size() > 1) {
        return invalid(QStringLiteral("Можно указать только один аргумент, указано: %1.")
                           .arg(arguments.join(u' ')));
    }
    const QString& argument = arguments.front();
    if (asks_for_help(argument)) return {CommandLine::Kind::help, std::nullopt, {}};
    for (const Argument& known : ARGUMENTS) {
        if (argument == known.text) return {CommandLine::Kind::command, known.command, {}};
    }
    return invalid(QStringLiteral("Неизвестный аргумент: «%1».").arg(argument));
}

QString command_line_help(const QString& program) {
    QString help = QStringLiteral(
                       "Использование: %1 [команда]\n\n"
                       "Без команды запускает " PINVORA_NAME
                       "; если программа уже работает, новый запуск "
                       "ничего не делает.\n"
                       "Команду выполняет уже работающая программа, а если она не запущена, "
                       "программа запускается и выполняет команду.\n"
                       "Назначьте команды клавишам в настройках рабочего стола, чтобы вызывать "
                       "их с клавиатуры.\n\n")
                       .arg(program);
    for (const Argument& known : ARGUMENTS) {
        // A field width of -14 pads the argument to 14 characters on the left side, so the
        // meanings line up in one column; "--new-note" gets four trailing spaces.
        help += QStringLiteral("  %1  %2\n").arg(known.text, -14).arg(known.meaning);
    }
    return help + QStringLiteral("  %1  показать эту справку\n").arg(u"--help, -h", -14);
}

// Without a standard error stream there is nowhere to print, so errors become a warning box and
// other text becomes an information box.
void tell_on_terminal(const QString& text, bool is_error) {
    if (!platform::has_standard_error()) {
        if (is_error) {
            dialogs::warn(nullptr, QStringLiteral(PINVORA_NAME), text);
        } else {
            dialogs::inform(nullptr, QStringLiteral(PINVORA_NAME), text);
        }
        return;
    }
    // A newline is added only when the text lacks one, so each message ends exactly one line. The
    // flush makes the text appear before the process exits.
    const std::string bytes = text_util::to_utf8(text.endsWith(u'\n') ? text : text + u'\n');
    std::FILE* stream = is_error ? stderr : stdout;
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}
