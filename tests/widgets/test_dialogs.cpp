/*
 * Checks dialogs::run_with_progress from the caller's side. A task that runs until cancelled must
 * bring up a visible QProgressDialog with the given label and enough width for its title, and
 * cancelling through its button must make the call return false. A task that throws at once must
 * show no box and let the exception reach the caller. A single-shot timer inspects the top-level
 * widgets while the call is still running.
 */
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "widgets/dialogs.h"

namespace {

// Work that goes on until it is cancelled, reporting how far it got.
struct EndlessWork {
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};

    // The three callables are the work loop, a progress fraction capped at 1.0 and a cancel hook
    // that sets stop. At 5 ms a round, one second gives at most about 200 rounds, so progress
    // reads about 0.2 when the test cancels.
    dialogs::LongTask task() {
        return {[this] {
                    while (!stop) {
                        ++rounds;
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                },
                [this] { return std::min(rounds.load() / 1000.0, 1.0); }, [this] { stop = true; }};
    }
};

QProgressDialog* shown_progress_box() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QProgressDialog*>(widget);
        if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_long_task_shows_a_readable_box_and_stops_when_cancelled() {
        EndlessWork work;
        const QString title = QStringLiteral("Импорт заметок");
        QString seen_label;
        int title_room = 0;
        bool had_box = false;
        // This can only fire while run_with_progress runs the event loop. If no box is visible it
        // stops the work itself, so the call still returns and the had_box check fails the test.
        QTimer::singleShot(1000, [&] {
            QProgressDialog* box = shown_progress_box();
            had_box = box != nullptr;
            if (box == nullptr) {
                work.stop = true;
                return;
            }
            QFont title_font = box->font();
            title_font.setBold(true);
            title_room = box->width() - QFontMetrics(title_font).horizontalAdvance(title);
            seen_label = box->labelText();
            box->findChild<QPushButton*>()->click();
        });
        QVERIFY(!dialogs::run_with_progress(title, QStringLiteral("Чтение файла…"), work.task()));
        QVERIFY(had_box);
        QCOMPARE(seen_label, QStringLiteral("Чтение файла…"));
        // A title bar needs room for its icon and buttons beside the title.
        QVERIFY2(title_room >= 100, qPrintable(QString::number(title_room)));
        QVERIFY(work.stop);
    }

    void a_quick_task_shows_no_box_and_its_failure_passes_on() {
        bool box_seen = false;
        QTimer::singleShot(0, [&] { box_seen = shown_progress_box() != nullptr; });
        const dialogs::LongTask quick{[] { throw std::runtime_error("unreadable"); },
                                      [] { return 0.0; }, [] {}};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, dialogs::run_with_progress(
                                                         "Импорт заметок", "Чтение файла…", quick));
        QVERIFY(!box_seen);
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
