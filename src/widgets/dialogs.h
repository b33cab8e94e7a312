#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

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
};

}  // namespace dialogs
