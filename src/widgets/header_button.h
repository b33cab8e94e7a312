#pragma once

#include <QPushButton>

// A glyph button of a note's header: dark text on the note's own colour, a faint shade under
// the pointer and a dark frame while it has the focus. It paints itself: a style sheet per
// button cost more than the rest of the note's start together.
class HeaderButton final : public QPushButton {
public:
    // `pixel_size` and `bold` set the glyph's font, `padding` the room left and right of it.
    HeaderButton(const QString& glyph, int pixel_size, bool bold, int padding, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The shade follows the pointer.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int _padding;
};
