#pragma once

#include <QDialog>

class QLabel;

// The About window: icon, name and version, tagline, author, site link and copyright line.
// Built completely in the constructor.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int ICON_SIZE = 64;

    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* icon_label = nullptr;
    QLabel* name_label = nullptr;
    QLabel* tagline_label = nullptr;
    QLabel* author_label = nullptr;
    QLabel* site_label = nullptr;
    QLabel* copyright_label = nullptr;

protected:
    // Enter on the focused link opens the site: Tab brings the keyboard to the label, not yet
    // to the link inside it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLayout* _text_column();
};
