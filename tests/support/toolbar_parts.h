/*
 * Each accessor finds one control by its fixed object name through named_child, so both the object
 * name and the requested type must match. A renamed or retyped control ends the test run with a
 * fatal message instead of returning null.
 */
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include "support/named_child.h"
#include "widgets/color_picker.h"
#include "widgets/toolbar.h"

// The controls of a note's formatting panel and of its palettes, which a test reaches by their
// object names and uses as a person does.

inline SwatchButton* background_button(const Toolbar& toolbar) {
    // Typed as SwatchButton rather than QPushButton, so findChild finds swatchBackdrop only if it
    // is of that class.
    return named_child<SwatchButton>(toolbar, "swatchBackdrop");
}

inline QPushButton* text_color_button(const Toolbar& toolbar) {
    return named_child<QPushButton>(toolbar, "textColorButton");
}

inline QPushButton* font_minus_button(const Toolbar& toolbar) {
    return named_child<QPushButton>(toolbar, "fontMinus");
}

inline QPushButton* font_plus_button(const Toolbar& toolbar) {
    return named_child<QPushButton>(toolbar, "fontPlus");
}

inline QSpinBox* font_size_field(const Toolbar& toolbar) {
    return named_child<QSpinBox>(toolbar, "fontSize");
}

inline QPushButton* bold_button(const Toolbar& toolbar) {
    return named_child<QPushButton>(toolbar, "boldButton");
}

inline QPushButton* delete_button(const Toolbar& toolbar) {
    return named_child<QPushButton>(toolbar, "deleteButton");
}

inline QSlider* opacity_slider(const Toolbar& toolbar) {
    return named_child<QSlider>(toolbar, "opacitySlider");
}

inline QLabel* opacity_label(const Toolbar& toolbar) {
    return named_child<QLabel>(toolbar, "opacityLabel");
}

// Searches a ColorPopup, not a toolbar: the picker named "picker" is the popup's child.
inline ColorPicker* picker_of(const ColorPopup& popup) {
    return named_child<ColorPicker>(popup, "picker");
}
