#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class QPushButton;

// Light pastel tones under which dark text stays readable.
inline const QStringList BACKGROUND_SWATCHES = {
    QStringLiteral("#FFF4A8"), QStringLiteral("#FDE66C"), QStringLiteral("#FFD55E"),
    QStringLiteral("#FFC49B"), QStringLiteral("#FF9F9F"), QStringLiteral("#FFB3D9"),
    QStringLiteral("#E4B3FF"), QStringLiteral("#C9B3FF"), QStringLiteral("#A8E6CF"),
    QStringLiteral("#A8D8FF"), QStringLiteral("#FFFFFF"), QStringLiteral("#E8E8E8"),
};

// Dark, saturated tones that stay visible on every background swatch.
inline const QStringList TEXT_SWATCHES = {
    QStringLiteral("#000000"), QStringLiteral("#222222"), QStringLiteral("#3B3B3B"),
    QStringLiteral("#5A2E00"), QStringLiteral("#8A1C1C"), QStringLiteral("#B03000"),
    QStringLiteral("#8A6A00"), QStringLiteral("#1F5F2E"), QStringLiteral("#0F5132"),
    QStringLiteral("#123E7A"), QStringLiteral("#2A1E6B"), QStringLiteral("#6B1E5A"),
};

extern const QString PICKER_STYLE;

// One square swatch button filled with its colour; unparented and unconnected.
QPushButton* make_swatch(const QString& color);

// A grid of colour swatches under a title, with a button for a colour of the user's own.
class ColorPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int SWATCH_SIZE = 26;

    explicit ColorPicker(QWidget* parent = nullptr, const QString& title = QStringLiteral("Цвет"),
                         const QStringList& swatches = BACKGROUND_SWATCHES);

    // Marks the swatch of this colour (case does not matter) and starts the colour dialog there.
    void set_current(const QColor& color);
    std::optional<QColor> current() const { return _current; }

    // The swatch of the current colour, or null when it is none of the palette's.
    QPushButton* current_button() const;
    // The swatch buttons in palette order.
    QList<QPushButton*> swatch_buttons() const;

Q_SIGNALS:
    void color_selected(const QColor& color);

protected:
    // The modal colour dialog; an invalid colour means the user cancelled.
    virtual QColor ask_custom_color(const QColor& start);

private:
    void _choose_swatch(const QString& color);
    void _choose_custom();

    // Each swatch's colour in lower case with its button, in palette order.
    std::vector<std::pair<QString, QPushButton*>> _swatches;
    std::optional<QColor> _current;
};

// A frameless popup around one picker that closes as soon as a colour is chosen.
class ColorPopup : public QDialog {
    Q_OBJECT

public:
    explicit ColorPopup(QWidget* parent = nullptr, bool for_text = false);

    // True when the popup offers text colours, false for background colours.
    bool for_text() const { return _for_text; }
    void set_current(const QColor& color);
    // Places the palette beside the anchor's window, shows it and puts the keyboard on the
    // current swatch; closed by a choice or Escape, it gives the focus back to the anchor.
    void show_beside(QWidget* anchor);
    void done(int result) override;

Q_SIGNALS:
    void color_selected(const QColor& color);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _pass_on(const QColor& color);

    bool _for_text;
    ColorPicker* _picker = nullptr;
    QPointer<QWidget> _anchor;
    // Closing because another window took the activation.
    bool _leaving = false;
};
