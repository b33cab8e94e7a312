/*
 * Starts logging before anything else, builds the Qt application and its translator, then parses
 * the remaining arguments. Help and invalid input are answered on the terminal and end the
 * process, while a plain start or a command goes on into run_application.
 */
#include <QApplication>
#include <QFileInfo>

#include "app/command_line.h"
#include "app/startup.h"
#include "app/translation.h"
#include "logging_config.h"

int main(int argc, char* argv[]) {
    setup_logging();
    // Takes Qt's own options (-platform, -style …) out of the arguments first.
    QApplication app(argc, argv);
    install_translator(app);
    // mid(1) drops the program path, and Qt's own options are already gone by this point.
    const CommandLine line = parse_command_line(QCoreApplication::arguments().mid(1));
    switch (line.kind) {
        case CommandLine::Kind::help:
            tell_on_terminal(
                command_line_help(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                false);
            return 0;
        case CommandLine::Kind::invalid:
            tell_on_terminal(line.error, true);
            return INVALID_ARGUMENTS_EXIT_CODE;
        case CommandLine::Kind::start:
        case CommandLine::Kind::command:
            break;
    }
    return run_application(app, {}, line.command);
}
