#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every modal box and file dialog of the program goes through here, so that commands can be
// driven without a person: while a DialogScript lives, nothing is shown, each box is recorded
// and answered from the script.
namespace dialogs {

QMessageBox::StandardButton ask_yes_no(QWidget* parent, const QString& title, const QString& text);
// Retry (the default) or Discard, labelled "Повторить" and `discard_text`; closing the box is
// Discard.
QMessageBox::StandardButton ask_retry_or_discard(QWidget* parent, const QString& title,
                                                 const QString& text, const QString& discard_text);
void inform(QWidget* parent, const QString& title, const QString& text);
void warn(QWidget* parent, const QString& title, const QString& text);
void critical(QWidget* parent, const QString& title, const QString& text);
QString save_file_name(const QString& caption, const QString& proposed_name,
                       const QString& filters);
QString open_file_name(const QString& caption, const QString& filters);

// How a long task goes on and how to stop it, for run_with_progress.
struct LongTask {
    std::function<void()> work;    // runs on a thread of its own
    std::function<double()> done;  // how far it got, 0 … 1; asked on this thread
    std::function<void()> cancel;  // asks the work to stop soon; called on this thread
};

// Runs the task's work on a thread of its own while the event loop goes on. When it takes longer
// than a moment, a progress box titled `title` shows `label`, how far it got and a button that
// cancels it. Returns true when the work ended without being cancelled, false once the user (or
// the end of the event loop) cancelled it, after the work stopped. A failure of the work passes
// on here.
bool run_with_progress(const QString& title, const QString& label, const LongTask& task);

struct ShownBox {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QWidget* parent;
};

class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // Answers for the next questions (what closing the box means, when none is left: No,
    // Discard) and file dialogs (cancel).
    QList<QMessageBox::StandardButton> answers;
    QStringList file_names;
    // What was shown, in order; file dialogs are recorded by their caption.
    QList<ShownBox> boxes;
    QStringList file_dialogs;
    // Whether the next long task is cancelled as soon as it starts, as a user could.
    bool cancel_progress = false;
    // Labels of the long tasks run, in order.
    QStringList progress_labels;
};

}  // namespace dialogs
