#pragma once

#include <QWidget>

class StickyNote;

// The parts of a note's frame that the pointer takes hold of.

// The slim bar at the top: a handle for dragging the note, painted by the note's body.
QWidget* make_header_bar(StickyNote* note);

// The grip in the bottom-right corner: resizes the note, drawn as three faint dots.
QWidget* make_resize_grip(StickyNote* note);
