// The floor under a note window's cost: COUNT top-level windows made the way a note is made
// (frameless tool windows of 190 × 212 pixels, translucent, a text editor with one line) with
// nothing else of the program: no store, no settings, no tray. bench/startup_vs_xpad.sh times
// it like the programs it compares. Usage: bare_windows COUNT
#include <QApplication>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr int WIDTH = 190;
constexpr int HEIGHT = 212;
constexpr int BATCH = 10;

void open_window(int index) {
    auto* window = new QWidget;
    window->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(window);
    auto* editor = new QTextEdit;
    editor->setPlainText(QStringLiteral("Заметка %1: купить молоко").arg(index));
    layout->addWidget(editor);
    // The same places as the notes of the benchmark's profiles.
    window->setGeometry(10 + (index * 37) % 1700, 30 + (index * 23) % 840, WIDTH, HEIGHT);
    window->show();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    int opened = 0;
    QTimer batches;
    QObject::connect(&batches, &QTimer::timeout, [&] {
        for (int step = 0; step < BATCH && opened < count; ++step) open_window(opened++);
        if (opened == count) batches.stop();
    });
    batches.start(0);
    return QApplication::exec();
}
