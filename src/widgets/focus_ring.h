#pragma once

class QWidget;

// Draws a focus mark around the inside of a focused widget's edge: a dark ring with a light
// one inside it, so that it shows on every fill, the darkest text colours and white alike.
// Does nothing while the widget has no focus. Call it last in the widget's paintEvent.
void paint_focus_ring(QWidget* widget, double radius);
