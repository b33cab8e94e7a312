#pragma once

#include <QPushButton>

// A glyph button of a note's header: dark text on the note's own colour, a faint shade under
// the pointer and a dark frame while it has the focus. It paints itself: a style sheet per
// button cost more than the rest of the note's start together.
class HeaderButton final : public QPushButton {
public:
    // `pixel_size` and `bold` set the glyph's font, `padding` the room left and right of it.
    HeaderButton(const QString& glyph, int pixel_size, bool bold, int padding, QWidget* parent);

    QSize sizeHint() const override { return _size_hint; }
    QSize minimumSizeHint() const override { return _size_hint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The shade follows the pointer.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Measured once per font: the layouts ask for it several times per note as it opens, and
    // measuring the glyph means shaping it anew each time.
    void _measure();

    int _padding;
    QSize _size_hint;
};
