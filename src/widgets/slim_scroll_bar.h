#pragma once

class QScrollBar;

// Gives a note's scroll bar its slim look: no arrow buttons, no track of its own (the note's
// body shows through), a rounded handle in the bar's text colour (QPalette::WindowText), faint
// until the pointer is on it. One style object serves every bar: a style sheet per bar was
// parsed and given a style of its own for each note.
void make_slim(QScrollBar* bar);
