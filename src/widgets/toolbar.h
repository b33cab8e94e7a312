#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QString>
#include <QWidget>

class ColorPopup;
class QLabel;
class QSlider;
class QSpinBox;

// Sizes the palette, places it beside the anchor's window on that window's screen, shows it.
void place_popup(QWidget* popup, QWidget* anchor);

// The delete button's trash can, drawn in one colour.
QIcon trash_icon(const QString& color = QStringLiteral("#ffffff"));

// A white button with a rounded patch of the note's background colour inside.
class SwatchButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int RADIUS = 6;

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
    static constexpr int BTN_H = 24;
    static constexpr int PANEL_RADIUS = 8;

    explicit Toolbar(QWidget* parent);
    ~Toolbar() override;

    // Setters that show the note's state; none of them emits a signal.
    void set_background_color(const QColor& color);
    void set_text_color(const QColor& color);
    void set_current_colors(const QColor& background, const QColor& text);
    void set_bold_checked(bool checked);
    // A size outside the field's range shows as the nearer limit.
    void set_font_size_value(int points);
    void set_opacity_value(int percent);
    // Whether the screen shows the panel's rounded corners translucent; where it cannot, the
    // panel is cut to its shape.
    void set_translucent(bool translucent);

    // The keyboard to the first control (the background colour), for a user without a mouse.
    void focus_first_control();

    // The palette the toolbar opened last and still holds, or null.
    ColorPopup* popup() const { return _popup; }

Q_SIGNALS:
    void background_color_selected(const QColor& color);
    void text_color_selected(const QColor& color);
    void font_size_changed(int points);
    void bold_toggled(bool checked);
    void opacity_changed(int percent);
    void delete_requested();
    // Escape in the toolbar: the user is done with it.
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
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

    SwatchButton* _background_button = nullptr;
    QPushButton* _text_color_button = nullptr;
    QSpinBox* _font_size_spin = nullptr;
    QPushButton* _bold_button = nullptr;
    QSlider* _opacity_slider = nullptr;
    QLabel* _opacity_label = nullptr;
    ColorPopup* _popup = nullptr;
    QColor _current_background;
    QColor _current_text;
};
