#pragma once

#include <QString>
#include <QVariant>
#include <optional>

inline const QString DEFAULT_BACKGROUND = QStringLiteral("#FFF4A8");
inline const QString DEFAULT_TEXT_COLOR = QStringLiteral("#222222");
inline constexpr int DEFAULT_FONT_SIZE = 18;
inline constexpr double DEFAULT_OPACITY = 1.0;
inline constexpr int DEFAULT_X = 120;
inline constexpr int DEFAULT_Y = 120;
inline constexpr int DEFAULT_WIDTH = 380;
inline constexpr int DEFAULT_HEIGHT = 300;

// One sticky note as the window shows it and the database stores it. The fields are public;
// assigning them does not normalise. A null `content` or colour text stands for a NULL stored
// by another program; every reader treats a null content as empty.
struct Note {
    std::optional<qint64> id;
    QString content = QStringLiteral("");
    QString background_color = DEFAULT_BACKGROUND;
    QString text_color = DEFAULT_TEXT_COLOR;
    int font_size = DEFAULT_FONT_SIZE;
    bool bold = false;
    double opacity = DEFAULT_OPACITY;
    int x = DEFAULT_X;
    int y = DEFAULT_Y;
    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;

    // The normalisation a record gets when it is built: font size, width and height at least
    // 1, opacity within 0.0 … 1.0. Positions are never bounded.
    Note& normalise();

    friend bool operator==(const Note&, const Note&) = default;
};

// The ten stored fields of a note in column order, each under its column name: the one list of
// them that the database, the export and the import walk. `visit` is called as
// visit(name, field) with the field's own type (QString, int, bool, double).
template <typename Record, typename Visit>
void for_each_field(Record&& note, Visit&& visit) {
    visit("content", note.content);
    visit("background_color", note.background_color);
    visit("text_color", note.text_color);
    visit("font_size", note.font_size);
    visit("bold", note.bold);
    visit("opacity", note.opacity);
    visit("x", note.x);
    visit("y", note.y);
    visit("width", note.width);
    visit("height", note.height);
}

// Loose values (a stored number, a real, a text) made into the record's types. Each throws
// std::invalid_argument when the value cannot be made a number.
int whole_number_from(const QVariant& value);
double real_number_from(const QVariant& value);
// Truth of a loosely typed flag: any non-zero number, any non-empty text.
bool loose_truth_from(const QVariant& value);
