// Saving one note and reading all notes, at 1,000 and 10,000 notes of about 1 KB of HTML.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "database/database.h"

namespace {

QString kilobyte_of_html(int index) {
    QString html = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><head><meta name=\"qrichtext\" "
        "content=\"1\" /></head><body style=\"font-size:18pt;\"><p>");
    while (html.size() < 1000)
        html += QStringLiteral("Заметка %1: купить молоко, хлеб. ").arg(index);
    return html + QStringLiteral("</p></body></html>");
}

struct FilledDatabase {
    QTemporaryDir folder;
    Database database{folder.filePath("notes.db")};

    explicit FilledDatabase(int count) {
        Note note;
        for (int index = 0; index < count; ++index) {
            note.content = kilobyte_of_html(index);
            database.create_note(note);
        }
    }
};

void save_note(benchmark::State& state) {
    FilledDatabase filled(static_cast<int>(state.range(0)));
    Note note = filled.database.get_all_notes().back();
    int round = 0;
    for (auto _ : state) {
        note.x = ++round % 500;
        filled.database.save_note(note);
    }
}

void get_all_notes(benchmark::State& state) {
    FilledDatabase filled(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(filled.database.get_all_notes());
}

}  // namespace

BENCHMARK(save_note)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(get_all_notes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
