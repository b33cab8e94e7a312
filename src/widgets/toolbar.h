#pragma once

#include <QColor>
#include <QIcon>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class ColorPopup;
class QLabel;
class QSlider;
class QSpinBox;

inline constexpr int BTN_H = 24;
inline constexpr int PANEL_RADIUS = 8;
inline constexpr int SWATCH_RADIUS = 6;

// Where a palette goes beside its panel (global coordinates): right of the panel, else left of
// it, else pushed into the work area; its top level with the anchor unless that would leave the
// area at the bottom.
QPoint popup_position(QSize palette, QRect panel, int anchor_top, QRect area);
// The tallest a palette may be on a work area.
int popup_max_height(QRect area);
// Sizes the palette, places it beside the anchor's window on that window's screen, shows it.
void place_popup(QWidget* popup, QWidget* anchor);

// Where a note's toolbar goes: level with the note's top, right of it, else left of it, else
// pushed into the work area (it may then cover the note); lifted above the area's bottom.
QPoint toolbar_position(QRect note, QSize toolbar, QRect area);

// The delete button's trash can, drawn in one colour.
QIcon trash_icon(const QString& color = QStringLiteral("#ffffff"));

// A white button with a rounded patch of the note's background colour inside.
class SwatchButton : public QPushButton {
    Q_OBJECT

public:
    explicit SwatchButton(QWidget* parent = nullptr);

    void set_swatch_color(const QColor& color);
    QColor swatch_color() const { return _color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};

// The note's formatting panel, a frameless tool window beside the note. It changes nothing
// itself: every control ends in a signal that the note window acts on.
class Toolbar : public QWidget {
    Q_OBJECT

public:
    explicit Toolbar(QWidget* parent);
    ~Toolbar() override;

    // Setters that show the note's state; none of them emits a signal.
    void set_background_color(const QColor& color);
    void set_text_color(const QColor& color);
    void set_current_colors(const QColor& background, const QColor& text);
    void set_bold_checked(bool checked);
    void set_opacity_value(int percent);

    // The palette the toolbar opened last and still holds, or null.
    ColorPopup* popup() const { return _popup; }

    SwatchButton* background_button = nullptr;
    QPushButton* text_color_button = nullptr;
    QPushButton* font_minus = nullptr;
    QSpinBox* font_size_spin = nullptr;
    QPushButton* font_plus = nullptr;
    QPushButton* bold_button = nullptr;
    QPushButton* delete_button = nullptr;
    QLabel* opacity_title = nullptr;
    QSlider* opacity_slider = nullptr;
    QLabel* opacity_label = nullptr;

Q_SIGNALS:
    void background_color_selected(const QColor& color);
    void text_color_selected(const QColor& color);
    void font_size_changed(int points);
    void bold_toggled(bool checked);
    void opacity_changed(int percent);
    void delete_requested();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    using ColorSignal = void (Toolbar::*)(const QColor&);

    void _update_opacity_label(int percent);
    void _choose_background();
    void _choose_text_color();
    void _open_popup(QWidget* anchor, ColorSignal forward, bool for_text, const QColor& mark);
    void _close_popup();
    void _forget_popup();

    ColorPopup* _popup = nullptr;
    QColor _current_background;
    QColor _current_text;
};
