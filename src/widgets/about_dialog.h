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

protected:
    // Enter on the focused link opens the site: Tab brings the keyboard to the label, not yet
    // to the link inside it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLayout* _text_column();

    // Opens the site on Enter (see eventFilter).
    QLabel* _site_label = nullptr;
};
