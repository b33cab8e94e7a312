/*
 * Sends every message box, file dialog and long task either to real Qt dialogs or, while a
 * DialogScript exists, to that script, which records what would have been shown and supplies the
 * answers. One file-level pointer, set by the script's constructor and cleared by its destructor,
 * decides which way each call goes. All message helpers go through show_box, and the file helpers
 * go through scripted_file_name or QFileDialog. run_with_progress runs the work on its own QThread
 * inside a nested event loop and polls its progress on a timer.
 */
#include "widgets/dialogs.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

namespace dialogs {

namespace {
// The script that every function here consults; null means real dialogs are shown. A newer script
// replaces an older one, and destroying either resets it to null.
DialogScript* active_script = nullptr;

// A task that ends sooner shows no progress box at all.
constexpr int PROGRESS_SHOWN_AFTER_MS = 400;
// Progress is read every 50 ms on a scale of 1000 steps, so done() returning 0.4567 shows as 456.
constexpr int PROGRESS_POLL_MS = 50;
constexpr int PROGRESS_STEPS = 1000;
// Room beside the title in a window manager's title bar: its icon and three buttons.
constexpr int TITLE_BAR_EXTRAS = 160;

// One button of a box: the standard button reported back, and an optional label replacing Qt's.
struct Choice {
    QMessageBox::StandardButton button;
    QString text;  // empty: Qt's own (translated) label
};

// A box offering `choices`; `escape` is what closing the box means, and what a script without
// answers left gives.
QMessageBox::StandardButton show_box(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                     const QString& text, const QList<Choice>& choices,
                                     QMessageBox::StandardButton default_button,
                                     QMessageBox::StandardButton escape) {
    // A box with a single choice (every plain message) returns that choice without taking a
    // scripted answer, so the queued answers are left for real questions. Otherwise answers are
    // taken in order, and an empty queue gives `escape`.
    if (active_script != nullptr) {
        active_script->boxes.append({icon, title, text, parent});
        if (choices.size() == 1) return choices.front().button;
        return active_script->answers.isEmpty() ? escape : active_script->answers.takeFirst();
    }
    // Starts with NoButton so that only the buttons added from `choices` appear.
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    for (const Choice& choice : choices) {
        QPushButton* button = box.addButton(choice.button);
        if (!choice.text.isEmpty()) button->setText(choice.text);
    }
    box.setDefaultButton(default_button);
    // Esc and the window's close button both click the button of `escape`.
    box.setEscapeButton(box.button(escape));
    box.exec();
    // A box closed without any of its standard buttons yields NoButton, which is mapped to
    // `escape`.
    const auto clicked = box.standardButton(box.clickedButton());
    return clicked == QMessageBox::NoButton ? escape : clicked;
}

// OK is the default, the escape and the only button, so any way of closing the box ends it the
// same way.
void show_message(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                  const QString& text) {
    show_box(icon, parent, title, text, {{QMessageBox::Ok, {}}}, QMessageBox::Ok, QMessageBox::Ok);
}

// Called only while a script is active. An empty queue gives an empty name, the same value the
// QFileDialog calls return when the user cancels.
QString scripted_file_name(const QString& caption) {
    active_script->file_dialogs << caption;
    return active_script->file_names.isEmpty() ? QString() : active_script->file_names.takeFirst();
}
}  // namespace

DialogScript::DialogScript() {
    active_script = this;
}

DialogScript::~DialogScript() {
    active_script = nullptr;
}

QMessageBox::StandardButton ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    // No is the default: a question answered by pressing Enter changes nothing.
    return show_box(QMessageBox::Question, parent, title, text,
                    {{QMessageBox::Yes, {}}, {QMessageBox::No, {}}}, QMessageBox::No,
                    QMessageBox::No);
}

// Enter retries, while Esc or closing the box discards.
QMessageBox::StandardButton ask_retry_or_discard(QWidget* parent, const QString& title,
                                                 const QString& text, const QString& discard_text) {
    return show_box(
        QMessageBox::Warning, parent, title, text,
        {{QMessageBox::Retry, QStringLiteral("Повторить")}, {QMessageBox::Discard, discard_text}},
        QMessageBox::Retry, QMessageBox::Discard);
}

void inform(QWidget* parent, const QString& title, const QString& text) {
    show_message(QMessageBox::Information, parent, title, text);
}

void warn(QWidget* parent, const QString& title, const QString& text) {
    show_message(QMessageBox::Warning, parent, title, text);
}

void critical(QWidget* parent, const QString& title, const QString& text) {
    show_message(QMessageBox::Critical, parent, title, text);
}

QString save_file_name(const QString& caption, const QString& proposed_name,
                       const QString& filters) {
    if (active_script != nullptr) return scripted_file_name(caption);
    return QFileDialog::getSaveFileName(nullptr, caption, proposed_name, filters);
}

QString open_file_name(const QString& caption, const QString& filters) {
    if (active_script != nullptr) return scripted_file_name(caption);
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), filters);
}

// The worker's exception is caught on its own thread and kept in `failure`. Both lambdas capture
// locals by reference, which holds because the thread is always waited for before returning.
bool run_with_progress(const QString& title, const QString& label, const LongTask& task) {
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&task, &failure] {
        try {
            task.work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    bool cancelled = false;
    const auto cancel = [&task, &cancelled] {
        cancelled = true;
        task.cancel();
    };
    // exchange resets the flag, so it cancels only this one task. task.cancel is called before the
    // thread starts.
    if (active_script != nullptr) {
        active_script->progress_labels << label;
        if (std::exchange(active_script->cancel_progress, false)) cancel();
    }

    // The nested loop keeps the program's events flowing and ends when the thread finishes.
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QProgressDialog box(label, QStringLiteral("Отмена"), 0, PROGRESS_STEPS);
    box.setWindowTitle(title);
    // The box is narrow for its short label; a title bar would then cut the title.
    QFont title_font = box.font();
    title_font.setBold(true);
    // For example, a bold title 200 px wide makes the box at least 360 px wide.
    box.setMinimumWidth(QFontMetrics(title_font).horizontalAdvance(title) + TITLE_BAR_EXTRAS);
    box.setWindowModality(Qt::ApplicationModal);
    // The box appears only if the task is still running after 400 ms. Turning off auto close and
    // auto reset keeps it from vanishing or resetting on its own.
    box.setMinimumDuration(PROGRESS_SHOWN_AFTER_MS);
    box.setAutoClose(false);
    box.setAutoReset(false);
    QObject::connect(&box, &QProgressDialog::canceled, &loop, cancel);
    QTimer poll;
    poll.setInterval(PROGRESS_POLL_MS);
    QObject::connect(&poll, &QTimer::timeout, &box, [&box, &task] {
        // Kept between 0 and 999 so the bar never reaches its maximum while the work runs; done()
        // of 1.2 shows 999 and −0.1 shows 0.
        box.setValue(qBound(0, int(task.done() * PROGRESS_STEPS), PROGRESS_STEPS - 1));
    });
    box.setValue(0);
    // The thread starts only after the box and timer are wired, so an early finish still reaches
    // the loop's quit.
    thread->start();
    poll.start();
    loop.exec();
    // The loop also ends when the program quits: the work is stopped, never left running.
    if (!thread->isFinished()) cancel();
    thread->wait();
    // Cancellation takes precedence: an exception thrown by work that was cancelled is dropped.
    if (cancelled) return false;
    if (failure) std::rethrow_exception(failure);
    return true;
}

}  // namespace dialogs
