#pragma once

class QWidget;

// Screen readers meet a palette as a list of colours: the widget named "swatchList" is a list,
// each "swatch" button in it an item that can be pressed and is selected while its "current"
// property is "true". Installed once; later calls do nothing.
void install_swatch_accessibility();

// Tells screen readers that a swatch's selected state may have changed.
void announce_swatch_selection(QWidget* swatch);
