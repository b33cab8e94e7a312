#pragma once

#include <QColor>
#include <QString>

// What a screen reader says for a colour: the Russian name of a palette colour, or its code in
// upper case ("#1A2B3C") for any other colour.
QString spoken_color_name(const QColor& color);
