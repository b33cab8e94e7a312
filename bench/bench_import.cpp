// Import of big files: reading an export of 100,000 notes (about 7 MB) and a note with 40,000
// members, with the peak resident memory of the reading; storing 2,000 and 100,000 imported
// notes. Each figure comes beside the old path where there is one: the whole document parsed
// into one JSON value first (a lower bound of the old reading, which also ran a syntax pass and
// decoded the file once more), and one committed insert per note.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "app/note_manager.h"
#include "database/database.h"
#include "services/import_reader.h"

namespace {

QByteArray notes_document(int count) {
    QByteArray text = R"({"format": "pinvora-notes", "version": 1, "notes": [)"
                      "\n";
    for (int index = 0; index < count; ++index) {
        if (index > 0) text += ",\n";
        text +=
            QStringLiteral(R"({"content": "<p>Заметка %1</p>", "bold": false, "x": %2, "y": %3})")
                .arg(index)
                .arg(index % 1500)
                .arg(index % 800)
                .toUtf8();
    }
    return text + "]}";
}

QByteArray wide_note_document(int members) {
    QByteArray text = R"({"format": "pinvora-notes", "version": 1, "notes": [{"content": "x")";
    for (int index = 0; index < members; ++index)
        text += ", \"member_" + QByteArray::number(index) + "\": " + QByteArray::number(index);
    return text + "}]}";
}

const QByteArray& document_of(int kind) {
    static const QByteArray many_notes = notes_document(100000);
    static const QByteArray wide_note = wide_note_document(40000);
    return kind == 0 ? many_notes : wide_note;
}

// The whole document parsed into one value, then every note converted and checked (the checks
// of the members around the notes cost nothing beside them).
std::vector<ImportedNote> old_path(const QByteArray& data) {
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(data.toStdString());
    std::vector<ImportedNote> records;
    for (const nlohmann::ordered_json& element : document.at("notes")) {
        records.push_back(note_from_dict(element));
        check_note_content(records.size(), records.back().note.content);
    }
    return records;
}

long status_kilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

void read_with(bool streaming, const QByteArray& bytes) {
    benchmark::DoNotOptimize(streaming ? parse_export_bytes(bytes) : old_path(bytes));
}

// In a process of its own: the growth of the resident memory at its peak while the file is read
// from disk and turned into records, in KiB on standard output.
int print_peak(bool streaming, const QString& path) {
    const long before = status_kilobytes("VmRSS:");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    read_with(streaming, file.readAll());
    std::printf("%ld\n", status_kilobytes("VmHWM:") - before);
    return 0;
}

const char* const PEAK_OPTION = "--peak-of";

// This program started again to measure one reading, so no earlier run's memory counts.
double peak_megabytes(bool streaming, const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(PEAK_OPTION),
                 streaming ? QStringLiteral("streaming") : QStringLiteral("old"), path});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

void read_file(benchmark::State& state, bool streaming) {
    const QByteArray& data = document_of(int(state.range(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    file.close();
    state.counters["file_MB"] = double(data.size()) / (1 << 20);
    state.counters["peak_MB"] = peak_megabytes(streaming, path);
    state.counters["peak_per_file_size"] =
        state.counters["peak_MB"] / (double(data.size()) / (1 << 20));
    for (auto _ : state) read_with(streaming, data);
}

void parse_streaming(benchmark::State& state) {
    read_file(state, true);
}

void parse_old_path(benchmark::State& state) {
    read_file(state, false);
}

std::vector<ImportedNote> records(int count) {
    std::vector<ImportedNote> all;
    for (int index = 0; index < count; ++index) {
        ImportedNote record;
        record.note.content = QStringLiteral("<p>Заметка %1</p>").arg(index);
        record.note.x = index % 1500;
        record.note.y = index % 800;
        record.has_place = true;
        all.push_back(std::move(record));
    }
    return all;
}

// Each round stores into a fresh database, made outside the clock.
void store(
    benchmark::State& state,
    const std::function<void(NoteManager&, Database&, const std::vector<ImportedNote>&)>& run) {
    const std::vector<ImportedNote> batch = records(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        {
            QTemporaryDir folder;
            Database database(folder.filePath(QStringLiteral("notes.db")));
            NoteManager manager(database);
            state.ResumeTiming();
            run(manager, database, batch);
            state.PauseTiming();
            database.close();
        }
        state.ResumeTiming();
    }
}

void store_in_one_transaction(benchmark::State& state) {
    store(state, [](NoteManager& manager, Database&, const std::vector<ImportedNote>& batch) {
        // Storing alone: no window opens.
        manager.set_opened_at_once_limit(0);
        manager.import_notes(batch);
    });
}

void store_one_by_one_old_path(benchmark::State& state) {
    store(state, [](NoteManager&, Database& database, const std::vector<ImportedNote>& batch) {
        for (const ImportedNote& record : batch) database.create_note(record.note);
    });
}

}  // namespace

// Argument 0: 100,000 notes; 1: one note with 40,000 members.
BENCHMARK(parse_streaming)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(parse_old_path)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(store_in_one_transaction)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(store_one_by_one_old_path)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], PEAK_OPTION) == 0)
        return print_peak(std::strcmp(argv[2], "streaming") == 0, QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
