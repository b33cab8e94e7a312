// One keystroke in the search window over 10,000 stored notes of about 1 KB of HTML each:
// the plain reading of every note on every keystroke against the cached notes source.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>
#include <random>

#include "common/text.h"
#include "database/database.h"
#include "services/search.h"
#include "services/search_cache.h"
#include "widgets/search_window.h"

namespace {

constexpr int NOTE_COUNT = 10000;
const QString RARE_QUERY = QStringLiteral("молоко");     // in one note of a hundred
const QString COMMON_QUERY = QStringLiteral("заметка");  // in every note

// What the note editor writes: the document head, then styled paragraphs.
QString note_html(int number, std::mt19937& random) {
    static const QStringList words = {
        QStringLiteral("купить"),   QStringLiteral("хлеб"),      QStringLiteral("позвонить"),
        QStringLiteral("маме"),     QStringLiteral("отчёт"),     QStringLiteral("до"),
        QStringLiteral("пятницы"),  QStringLiteral("встреча"),   QStringLiteral("в"),
        QStringLiteral("офисе"),    QStringLiteral("проверить"), QStringLiteral("почту"),
        QStringLiteral("оплатить"), QStringLiteral("счёт"),      QStringLiteral("за"),
        QStringLiteral("интернет"), QStringLiteral("idea"),      QStringLiteral("draft"),
        QStringLiteral("2024"),     QStringLiteral("срочно"),    QStringLiteral("и"),
        QStringLiteral("не"),       QStringLiteral("забыть"),    QStringLiteral("ключи")};
    std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
    const auto paragraph = [&](QString text) {
        while (text.size() < 150) text += u' ' + words[pick(random)];
        return QStringLiteral(
                   "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
                   "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">%1</p>\n")
            .arg(text);
    };
    QString first = QStringLiteral("Заметка %1").arg(number);
    if (number % 100 == 0) first += u' ' + RARE_QUERY;
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
               "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n<html><head><meta "
               "name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" /><style "
               "type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head><body "
               "style=\" font-family:'Sans Serif'; font-size:18pt; font-weight:400; "
               "font-style:normal;\">\n") +
           paragraph(first) + paragraph(QString()) + QStringLiteral("</body></html>");
}

// A temporary database of NOTE_COUNT notes, written in one transaction beside the store so
// that setting it up takes a second, not one commit per note.
class NotesFixture {
public:
    NotesFixture() {
        const QString path = _folder.filePath(QStringLiteral("notes.db"));
        Database(path).close();  // creates the table
        SQLite::Database connection(to_utf8(path), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(connection);
        SQLite::Statement insert(connection, "INSERT INTO notes (content) VALUES (?)");
        std::mt19937 random(20240601);
        for (int number = 1; number <= NOTE_COUNT; ++number) {
            insert.bind(1, to_utf8(note_html(number, random)));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
        database = std::make_unique<Database>(path);
    }

    std::unique_ptr<Database> database;

private:
    QTemporaryDir _folder;
};

Database& stored_notes() {
    static NotesFixture fixture;
    return *fixture.database;
}

// Matching the way a window without memory does: read every note, convert every note.
void spec_design_keystroke(benchmark::State& state, const QString& query) {
    Database& database = stored_notes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(match_notes(database.get_all_notes(), query));
    }
}

QList<SearchResult> cached_search(const NotesProvider& provider, PlainTextCache& cache,
                                  const QString& query) {
    const std::vector<Note> notes = provider();
    QList<SearchResult> results = match_notes(
        notes, query, false, [&cache](const Note& note) { return cache.plain_text(note); });
    cache.retain(notes);
    return results;
}

void cached_keystroke(benchmark::State& state, const QString& query) {
    const NotesProvider provider = stored_notes_provider(stored_notes());
    PlainTextCache cache;
    cached_search(provider, cache, query);
    for (auto _ : state) benchmark::DoNotOptimize(cached_search(provider, cache, query));
}

// The first search after the window opens: nothing is known yet.
void cached_first_search(benchmark::State& state) {
    Database& database = stored_notes();
    for (auto _ : state) {
        PlainTextCache cache;
        benchmark::DoNotOptimize(cached_search(stored_notes_provider(database), cache, RARE_QUERY));
    }
}

// A keystroke after one note was saved: the store is read again, one note converted again.
void cached_keystroke_after_save(benchmark::State& state) {
    Database& database = stored_notes();
    const NotesProvider provider = stored_notes_provider(database);
    PlainTextCache cache;
    cached_search(provider, cache, RARE_QUERY);
    Note note = provider().front();
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        note.content = QStringLiteral("<p>правка %1</p>").arg(++edit);
        database.save_note(note);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cached_search(provider, cache, RARE_QUERY));
    }
}

// The whole keystroke in the window: search and the list filled with the results.
void window_keystroke(benchmark::State& state, const QString& query) {
    SearchWindow window;
    window.set_notes_provider(stored_notes_provider(stored_notes()));
    window.query_edit->setText(query);
    for (auto _ : state) window.refresh();
}

void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(spec_design_keystroke, rare, RARE_QUERY)->Apply(configure);
BENCHMARK_CAPTURE(spec_design_keystroke, every_note, COMMON_QUERY)->Apply(configure);
BENCHMARK_CAPTURE(cached_keystroke, rare, RARE_QUERY)->Apply(configure);
BENCHMARK_CAPTURE(cached_keystroke, every_note, COMMON_QUERY)->Apply(configure);
BENCHMARK(cached_first_search)->Apply(configure);
BENCHMARK(cached_keystroke_after_save)->Apply(configure);
BENCHMARK_CAPTURE(window_keystroke, rare, RARE_QUERY)->Apply(configure);
BENCHMARK_CAPTURE(window_keystroke, every_note, COMMON_QUERY)->Apply(configure);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
