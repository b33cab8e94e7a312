#pragma once

#include <QPainterPath>
#include <QPixmap>
#include <QSize>

class QColor;

// The note's rounded body inside a window of `size`, its outline on whole pixels.
QPainterPath note_body_path(QSize size);

// The note's body painted in `background` with its darker outline. `opaque` fills the corners
// outside the body too (a window cut to its shape blends its soft edge into the note's colour,
// not the toolkit's grey). Notes of one size and colour share one image: the antialiased outline
// was most of a note's painting.
QPixmap note_body_image(QSize size, const QColor& background, bool opaque, qreal pixel_ratio);
