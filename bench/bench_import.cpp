// Import of big files: reading an export of 100,000 notes (about 7 MB) and a note with 40,000
// members, with the peak resident memory of the reading; storing 2,000 and 100,000 imported
// notes. Each figure comes beside the old path where there is one: the whole document parsed
// into one JSON value first (a lower bound of the old reading, which also ran a syntax pass and
// decoded the file once more), and one committed insert per note.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "app/note_manager.h"
#include "database/database.h"
#include "services/transfer.h"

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

std::vector<ImportedNote> old_path(const QByteArray& data) {
    return parse_export(nlohmann::ordered_json::parse(data.toStdString()));
}

bool read_pipe(int channel, long* value) {
    return read(channel, value, sizeof *value) == sizeof *value;
}

long status_kilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// Peak resident growth while `read` runs on a file's bytes, in a child process of its own so
// that no earlier run's memory counts; the bytes themselves are part of it.
double peak_megabytes(const QString& path, const std::function<void(const QByteArray&)>& reading) {
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = status_kilobytes("VmRSS:");
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) reading(file.readAll());
        const long growth = status_kilobytes("VmHWM:") - before;
        (void)!write(channel[1], &growth, sizeof growth);
        _exit(0);
    }
    close(channel[1]);
    long growth = -1024;
    (void)!read_pipe(channel[0], &growth);
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return double(growth) / 1024.0;
}

void read_file(benchmark::State& state, bool streaming) {
    const QByteArray& data = document_of(int(state.range(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    file.close();
    const auto read = [streaming](const QByteArray& bytes) {
        benchmark::DoNotOptimize(streaming ? parse_export_bytes(bytes) : old_path(bytes));
    };
    state.counters["file_MB"] = double(data.size()) / (1 << 20);
    state.counters["peak_MB"] = peak_megabytes(path, read);
    state.counters["peak_per_file_size"] =
        state.counters["peak_MB"] / (double(data.size()) / (1 << 20));
    for (auto _ : state) read(data);
}

void parse_streaming(benchmark::State& state) {
    read_file(state, true);
}

void parse_old_path(benchmark::State& state) {
    read_file(state, false);
}

std::vector<ImportedNote> records(int count) {
    std::vector<ImportedNote> all(std::size_t(count));
    for (int index = 0; index < count; ++index) {
        all[std::size_t(index)].note.content = QStringLiteral("<p>Заметка %1</p>").arg(index);
        all[std::size_t(index)].note.x = index % 1500;
        all[std::size_t(index)].note.y = index % 800;
        all[std::size_t(index)].has_place = true;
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
        manager.import_notes_unopened(batch);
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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
