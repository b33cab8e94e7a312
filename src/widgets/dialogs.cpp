#include "widgets/dialogs.h"

#include <QFileDialog>

namespace dialogs {

namespace {
DialogScript* active_script = nullptr;

QMessageBox::StandardButton show_box(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton default_button) {
    if (active_script != nullptr) {
        active_script->boxes.append({icon, title, text, parent});
        if (icon != QMessageBox::Question) return QMessageBox::Ok;
        return active_script->answers.isEmpty() ? QMessageBox::No
                                                : active_script->answers.takeFirst();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(default_button);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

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
    return show_box(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No);
}

void inform(QWidget* parent, const QString& title, const QString& text) {
    show_box(QMessageBox::Information, parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void warn(QWidget* parent, const QString& title, const QString& text) {
    show_box(QMessageBox::Warning, parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void critical(QWidget* parent, const QString& title, const QString& text) {
    show_box(QMessageBox::Critical, parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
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

}  // namespace dialogs
