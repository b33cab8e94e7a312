// One keystroke in the search window over 10,000 stored notes of about 1 KB of HTML each, in
// every situation a keystroke can meet, each beside the older path where there was one. The
// goal of every keystroke is 16 ms, one frame; the names carry it.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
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
        SQLite::Database connection(text_util::to_utf8(path), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(connection);
        SQLite::Statement insert(connection, "INSERT INTO notes (content) VALUES (?)");
        std::mt19937 random(20240601);
        for (int number = 1; number <= NOTE_COUNT; ++number) {
            insert.bind(1, text_util::to_utf8(note_html(number, random)));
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

// Before any copy: every keystroke read every note, converted every note and made the snippet
// of every record.
QList<SearchResult> read_convert_and_match(Database& database, const QString& query) {
    std::vector<NoteText> texts;
    for (const Note& note : database.get_all_notes()) {
        texts.push_back({note.id.value_or(-1), search::plain_text(note.content)});
    }
    QList<SearchResult> results = search::find_matches(texts, query);
    for (SearchResult& result : results)
        result.snippet = search::snippet(result.text, result.spans);
    return results;
}

void read_and_convert_every_note(benchmark::State& state, const QString& query) {
    Database& database = stored_notes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_convert_and_match(database, query));
    }
}

// A window searching the prepared texts, with its list laid out as it is shown.
class ShownWindow {
public:
    explicit ShownWindow(StoredTexts& texts) {
        window.set_notes_provider(stored_notes_provider(texts));
        window.show();
    }
    void type(const QString& query) {
        window.findChild<QLineEdit*>(QStringLiteral("queryEdit"))->setText(query);
        results()->doItemsLayout();
    }
    void search_again() {
        window.refresh();
        results()->doItemsLayout();
    }
    QListWidget* results() const {
        return window.findChild<QListWidget*>(QStringLiteral("results"));
    }
    SearchWindow window;
};

// The whole keystroke: the search, the list filled and laid out.
void window_keystroke(benchmark::State& state, const QString& query) {
    StoredTexts texts(stored_notes());
    ShownWindow shown(texts);
    shown.type(query);
    for (auto _ : state) shown.search_again();
    state.counters["listed"] = shown.results()->count();
}

// Before the list took batches: one item for every result, all laid out.
void window_keystroke_item_per_result(benchmark::State& state, const QString& query) {
    StoredTexts texts(stored_notes());
    ShownWindow shown(texts);
    shown.type(query);
    QListWidget* list = shown.results();
    for (auto _ : state) {
        const QList<SearchResult> records = search::find_matches(texts.texts(), query);
        list->clear();
        for (const SearchResult& record : records) {
            auto* item = new QListWidgetItem(QStringLiteral("Заметка %1 — совпадений: %2\n%3")
                                                 .arg(record.id)
                                                 .arg(record.count)
                                                 .arg(search::snippet(record.text, record.spans)),
                                             list);
            item->setData(Qt::UserRole, record.id);
        }
        list->doItemsLayout();
    }
    state.counters["listed"] = list->count();
}

// Saves one note of `database` the way `write` says, then times the next keystroke.
template <typename Write>
void keystroke_after(benchmark::State& state, Write&& write) {
    StoredTexts texts(stored_notes());
    ShownWindow shown(texts);
    shown.type(RARE_QUERY);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        write(++round);
        state.ResumeTiming();
        shown.search_again();
    }
}

Note first_note() {
    return *stored_notes().get_note(1);
}

// Typing in a note: its row is read again and its text converted again.
void keystroke_after_an_edit(benchmark::State& state) {
    Note note = first_note();
    keystroke_after(state, [&](int round) {
        note.content = QStringLiteral("<p>правка %1</p>").arg(round);
        stored_notes().save_note(note);
    });
}

// Moving a note: its row is read again, its text kept.
void keystroke_after_a_move(benchmark::State& state) {
    Note note = first_note();
    keystroke_after(state, [&](int round) {
        note.x = round % 500;
        stored_notes().save_note(note);
    });
}

// A commit of another connection (the sqlite3 tool, another process): every row is read again,
// as every write of the program itself was before; texts of unchanged contents are kept.
void keystroke_after_another_connections_write(benchmark::State& state) {
    SQLite::Database other(text_util::to_utf8(stored_notes().path()), SQLite::OPEN_READWRITE);
    keystroke_after(state, [&](int round) {
        SQLite::Statement update(other, "UPDATE notes SET x = ? WHERE id = 1");
        update.bind(1, round % 500);
        update.exec();
    });
}

// The first search in a window just opened, the texts prepared at idle after the start.
void first_search_prepared(benchmark::State& state) {
    StoredTexts texts(stored_notes());
    texts.prepare();
    texts.texts();  // waits for the preparation, as idle time would
    for (auto _ : state) {
        ShownWindow shown(texts);
        shown.type(RARE_QUERY);
    }
}

// The same without preparation: every note read and converted on the first keystroke.
void first_search_unprepared(benchmark::State& state) {
    for (auto _ : state) {
        StoredTexts texts(stored_notes());
        ShownWindow shown(texts);
        shown.type(RARE_QUERY);
    }
}

// What the preparation costs the interface thread: starting it.
void prepare_on_the_interface_thread(benchmark::State& state) {
    for (auto _ : state) {
        StoredTexts texts(stored_notes());
        texts.prepare();
        state.PauseTiming();
        texts.texts();
        state.ResumeTiming();
    }
}

// How long the preparation takes on its own thread until the texts are ready.
void preparation_until_ready(benchmark::State& state) {
    for (auto _ : state) {
        StoredTexts texts(stored_notes());
        texts.prepare();
        texts.texts();
    }
}

void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

#define KEYSTROKE(function, name, ...) \
    BENCHMARK_CAPTURE(function, name, __VA_ARGS__)->Apply(configure)

KEYSTROKE(window_keystroke, typical_query_target_16ms, RARE_QUERY);
KEYSTROKE(window_keystroke, every_note_matches_target_16ms, COMMON_QUERY);
KEYSTROKE(window_keystroke_item_per_result, typical_query_old, RARE_QUERY);
KEYSTROKE(window_keystroke_item_per_result, every_note_matches_old, COMMON_QUERY);
KEYSTROKE(read_and_convert_every_note, typical_query_oldest, RARE_QUERY);
BENCHMARK(keystroke_after_an_edit)->Name("keystroke_after_an_edit/target_16ms")->Apply(configure);
BENCHMARK(keystroke_after_a_move)->Name("keystroke_after_a_move/target_16ms")->Apply(configure);
BENCHMARK(keystroke_after_another_connections_write)
    ->Name("keystroke_after_another_connections_write/old_path_for_every_write")
    ->Apply(configure);
BENCHMARK(first_search_prepared)->Name("first_search_prepared/target_16ms")->Apply(configure);
BENCHMARK(first_search_unprepared)->Name("first_search_unprepared/old")->Apply(configure);
// Each round waits half a second for the texts outside the timing: a few rounds only.
BENCHMARK(prepare_on_the_interface_thread)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(preparation_until_ready)
    ->Name("preparation_until_ready/off_the_interface_thread")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
