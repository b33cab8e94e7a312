// Start-up with 50 and 200 stored notes: the time from constructing the controller until every
// note window is shown and exposed, and the resident memory of the process afterwards. Quitting
// with 1,000 notes shown, one of them typed into: the time of the orderly end ("Выход"), which
// writes only what is unsaved, closes every window and takes the final backup.
// Meant to run on a real X display (bench/run_benchmarks.sh starts Xvfb for it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>
#include <fstream>
#include <string>

#include "app/app.h"
#include "common/paths.h"
#include "widgets/sticky_note.h"

namespace {

QApplication& application() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

const NoteManager& notes_of(const App& app) {
    return *app.findChild<NoteManager*>(QStringLiteral("notes"));
}

double resident_megabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void fill_database(int count) {
    QDir(data_dir()).removeRecursively();
    Database database(default_db_path());
    Note note;
    for (int index = 0; index < count; ++index) {
        note.content = QStringLiteral("<p>Заметка %1: купить молоко</p>").arg(index);
        note.x = 20 + (index % 20) * 40;
        note.y = 20 + (index / 20) * 30;
        database.create_note(note);
    }
}

bool every_window_exposed(const App& app) {
    // Below the windows' limit every stored note gets a window.
    if (notes_of(app).windows().size() < notes_of(app).stored_count()) return false;
    for (StickyNote* window : notes_of(app).windows().list()) {
        if (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) return false;
    }
    return true;
}

void start_up(benchmark::State& state) {
    fill_database(static_cast<int>(state.range(0)));
    double resident = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto app = std::make_unique<App>(application());
        app->start();
        while (!every_window_exposed(*app) && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        resident = resident_megabytes();
        state.PauseTiming();
        app->quit();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rss_MB"] = resident;
}

void quit(benchmark::State& state) {
    fill_database(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<App>(application());
        app->start();
        QElapsedTimer opening;
        opening.start();
        while (!every_window_exposed(*app) && opening.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        notes_of(*app).windows().list().back()->editor()->insertPlainText("набрано перед выходом");
        QElapsedTimer clock;
        clock.start();
        app->quit();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.counters["windows"] = double(notes_of(*app).windows().size());
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(quit)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(start_up)->Arg(50)->Arg(200)->UseManualTime()->Iterations(5)->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
