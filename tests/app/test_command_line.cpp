/*
 * Tests command-line parsing and the help text. A data-driven test feeds argument lists to
 * parse_command_line and checks the kind, the command and the error it returns. The rows show
 * arguments matched exactly, in case and in form, with at most one argument allowed. A second test
 * splits command_line_help into lines and matches each listed argument to its description.
 */
#include <QtTest>

#include "app/command_line.h"

// Registered so that QTest data columns can hold these types and QFETCH can read them back.
Q_DECLARE_METATYPE(CommandLine::Kind)
Q_DECLARE_METATYPE(std::optional<platform::Command>)

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arguments_are_read_strictly_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Kind>("kind");
        QTest::addColumn<std::optional<platform::Command>>("command");
        QTest::addColumn<QString>("error");
        using Kind = CommandLine::Kind;
        using platform::Command;
        // An empty optional, for every row that carries no command.
        const std::optional<Command> none;
        // No arguments mean a plain start, with no command and no error.
        QTest::newRow("none") << QStringList() << Kind::start << none << QString();
        QTest::newRow("new note") << QStringList{"--new-note"} << Kind::command
                                  << std::optional(Command::new_note) << QString();
        QTest::newRow("toggle") << QStringList{"--toggle-notes"} << Kind::command
                                << std::optional(Command::toggle_notes) << QString();
        QTest::newRow("search") << QStringList{"--search"} << Kind::command
                                << std::optional(Command::search) << QString();
        QTest::newRow("quit") << QStringList{"--quit"} << Kind::command
                              << std::optional(Command::quit) << QString();
        QTest::newRow("help") << QStringList{"--help"} << Kind::help << none << QString();
        QTest::newRow("short help") << QStringList{"-h"} << Kind::help << none << QString();
        QTest::newRow("unknown") << QStringList{"--delete-all"} << Kind::invalid << none
                                 << QString("Неизвестный аргумент: «--delete-all».");
        // The words travel between copies, but only the arguments name them.
        QTest::newRow("bare word") << QStringList{"new-note"} << Kind::invalid << none
                                   << QString("Неизвестный аргумент: «new-note».");
        // Matching is case-sensitive, so "--QUIT" is refused.
        QTest::newRow("other case") << QStringList{"--QUIT"} << Kind::invalid << none
                                    << QString("Неизвестный аргумент: «--QUIT».");
        QTest::newRow("empty") << QStringList{""} << Kind::invalid << none
                               << QString("Неизвестный аргумент: «».");
        // A value may not be attached to an argument; the whole text is reported as unknown.
        QTest::newRow("value attached") << QStringList{"--search=молоко"} << Kind::invalid << none
                                        << QString("Неизвестный аргумент: «--search=молоко».");
        // Even two valid arguments are refused together, and the error lists all of them.
        QTest::newRow("two commands")
            << QStringList{"--new-note", "--quit"} << Kind::invalid << none
            << QString("Можно указать только один аргумент, указано: --new-note --quit.");
        QTest::newRow("help and more") << QStringList{"--help", "--quit"} << Kind::invalid << none
                                       << QString(
                                              "Можно указать только один аргумент, указано: "
                                              "--help --quit.");
    }

    void arguments_are_read_strictly() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Kind, kind);
        QFETCH(std::optional<platform::Command>, command);
        QFETCH(QString, error);
        const CommandLine line = parse_command_line(arguments);
        QCOMPARE(line.kind, kind);
        QVERIFY(line.command == command);
        // Every error says what was wrong and where the list of arguments is.
        QCOMPARE(line.error, error.isEmpty() ? error : error + "\nСписок аргументов: --help");
    }

    void the_help_lists_every_argument_with_what_it_does() {
        // The program name given here appears in the usage line.
        const QStringList lines = command_line_help("pinvora").split('\n');
        QCOMPARE(lines.front(), QString("Использование: pinvora [команда]"));
        const QList<std::pair<QString, QString>> listed = {
            {"--new-note", "создать новую заметку"},
            {"--toggle-notes", "показать или скрыть все заметки"},
            {"--search", "открыть поиск по заметкам"},
            {"--quit",
             "сохранить все заметки и закрыть программу (если она не запущена, ничего не "
             "делает)"},
            {"--help, -h", "показать эту справку"},
        };
        for (const auto& [argument, meaning] : listed) {
            // Two spaces, the argument, one or more spaces, then the description to the end of the
            // line. Both parts are escaped, so "--help, -h" and the parentheses match literally.
            const QRegularExpression line("^  " + QRegularExpression::escape(argument) + " +" +
                                          QRegularExpression::escape(meaning) + "$");
            // On failure the message names the argument whose line was not found.
            QVERIFY2(lines.indexOf(line) >= 0, qPrintable(argument));
        }
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
