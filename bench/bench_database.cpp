// Saving one note and reading all notes, at 1,000 and 10,000 notes of about 1 KB of HTML;
// reading all notes beside the older reading through a map of variants per row. The goal of
// get_all_notes at 10,000 notes is 100 ms.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QVariantMap>

#include "common/text.h"
#include "database/database.h"

namespace {

// Starts from the editor's document head and appends the numbered sentence until the text reaches
// 1,000 characters, so each note lands just past 1 KB whatever its index; only then are the
// closing tags added.
QString kilobyte_of_html(int index) {
    QString html = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><head><meta name=\"qrichtext\" "
        "content=\"1\" /></head><body style=\"font-size:18pt;\"><p>");
    while (html.size() < 1000)
        html += QStringLiteral("Заметка %1: купить молоко, хлеб. ").arg(index);
    return html + QStringLiteral("</p></body></html>");
}

// The folder is declared before the database, so it is made first and its path is ready for the
// database's constructor. It is also destroyed after the database, so the file is closed before
// the folder is removed.
struct FilledDatabase {
    QTemporaryDir folder;
    Database database{folder.filePath("notes.db")};

    explicit FilledDatabase(int count) {
        // One record is reused for every row and only its content changes, so every other field
        // keeps its default in all the stored notes.
        Note note;
        for (int index = 0; index < count; ++index) {
            note.content = kilobyte_of_html(index);
            database.create_note(note);
        }
    }
};

// Integers, reals and text become variants. Blobs and nulls fall to the default and give an empty
// variant. Text is read with its byte count rather than up to a terminator.
QVariant variant_of(const SQLite::Column& column) {
    switch (column.getType()) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(column.getInt64()));
        case SQLITE_FLOAT:
            return QVariant(column.getDouble());
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(column.getText(), column.getBytes()));
        default:
            return QVariant();
    }
}

// The older reading: every row a map from column name to variant, the record filled from it.
std::vector<Note> notes_through_variant_maps(SQLite::Database& connection) {
    SQLite::Statement query(connection, "SELECT * FROM notes ORDER BY id");
    std::vector<Note> notes;
    while (query.executeStep()) {
        QVariantMap row;
        for (int index = 0; index < query.getColumnCount(); ++index) {
            row.insert(QString::fromUtf8(query.getColumnName(index)),
                       variant_of(query.getColumn(index)));
        }
        Note note;
        note.id = row.value(QStringLiteral("id")).toLongLong();
        note.content = row.value(QStringLiteral("content")).toString();
        note.background_color = row.value(QStringLiteral("background_color")).toString();
        note.text_color = row.value(QStringLiteral("text_color")).toString();
        note.font_size = whole_number_from(row.value(QStringLiteral("font_size")));
        note.bold = loose_truth_from(row.value(QStringLiteral("bold")));
        note.opacity = real_number_from(row.value(QStringLiteral("opacity")));
        note.x = whole_number_from(row.value(QStringLiteral("x")));
        note.y = whole_number_from(row.value(QStringLiteral("y")));
        note.width = whole_number_from(row.value(QStringLiteral("width")));
        note.height = whole_number_from(row.value(QStringLiteral("height")));
        notes.push_back(note.normalise());
    }
    return notes;
}

void save_note(benchmark::State& state) {
    FilledDatabase filled(static_cast<int>(state.range(0)));
    // The last stored note becomes the one saved on every round.
    Note note = filled.database.get_all_notes().back();
    int round = 0;
    for (auto _ : state) {
        // x runs 1, 2, …, 499, 0, 1, … (round 500 gives 0), so consecutive saves always write a
        // value that differs from the stored one.
        note.x = ++round % 500;
        filled.database.save_note(note);
    }
}

void get_all_notes(benchmark::State& state) {
    // The filling happens before the loop, so only the reading is timed.
    FilledDatabase filled(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(filled.database.get_all_notes());
}

void get_all_notes_through_variant_maps(benchmark::State& state) {
    FilledDatabase filled(static_cast<int>(state.range(0)));
    // This is a second, read-only connection to the same file, opened after the filling. The older
    // reading therefore sees the very rows that get_all_notes reads.
    SQLite::Database connection(text_util::to_utf8(filled.database.path()), SQLite::OPEN_READONLY);
    for (auto _ : state) benchmark::DoNotOptimize(notes_through_variant_maps(connection));
}

}  // namespace

// The argument becomes state.range(0), the number of notes stored before timing.
BENCHMARK(save_note)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(get_all_notes)
    ->Name("get_all_notes/target_100ms_at_10000")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(get_all_notes_through_variant_maps)
    ->Name("get_all_notes_through_variant_maps/old")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
