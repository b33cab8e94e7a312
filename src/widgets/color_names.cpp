/*
 * Turns a colour into the words a screen reader speaks for it. Palette colours are looked up in a
 * fixed table of Russian names keyed by the lower-case "#rrggbb" code; any other colour falls back
 * to its own code in upper case.
 */
#include "widgets/color_names.h"

#include <QHash>

namespace {

// Keyed by Qt's lower-case colour name; one entry per swatch of both palettes.
const QHash<QString, QString>& palette_names() {
    // Built once, on the first call, and shared by every later lookup.
    static const QHash<QString, QString> names = {
        {QStringLiteral("#fff4a8"), QStringLiteral("светло-жёлтый")},
        {QStringLiteral("#fde66c"), QStringLiteral("жёлтый")},
        {QStringLiteral("#ffd55e"), QStringLiteral("золотистый")},
        {QStringLiteral("#ffc49b"), QStringLiteral("персиковый")},
        {QStringLiteral("#ff9f9f"), QStringLiteral("коралловый")},
        {QStringLiteral("#ffb3d9"), QStringLiteral("розовый")},
        {QStringLiteral("#e4b3ff"), QStringLiteral("сиреневый")},
        {QStringLiteral("#c9b3ff"), QStringLiteral("лавандовый")},
        {QStringLiteral("#a8e6cf"), QStringLiteral("мятный")},
        {QStringLiteral("#a8d8ff"), QStringLiteral("голубой")},
        {QStringLiteral("#ffffff"), QStringLiteral("белый")},
        {QStringLiteral("#e8e8e8"), QStringLiteral("светло-серый")},
        {QStringLiteral("#000000"), QStringLiteral("чёрный")},
        {QStringLiteral("#222222"), QStringLiteral("угольный")},
        {QStringLiteral("#3b3b3b"), QStringLiteral("графитовый")},
        {QStringLiteral("#5a2e00"), QStringLiteral("коричневый")},
        {QStringLiteral("#8a1c1c"), QStringLiteral("тёмно-красный")},
        {QStringLiteral("#b03000"), QStringLiteral("кирпичный")},
        {QStringLiteral("#8a6a00"), QStringLiteral("горчичный")},
        {QStringLiteral("#1f5f2e"), QStringLiteral("зелёный")},
        {QStringLiteral("#0f5132"), QStringLiteral("тёмно-зелёный")},
        {QStringLiteral("#123e7a"), QStringLiteral("синий")},
        {QStringLiteral("#2a1e6b"), QStringLiteral("индиго")},
        {QStringLiteral("#6b1e5a"), QStringLiteral("сливовый")},
    };
    return names;
}

}  // namespace

QString spoken_color_name(const QColor& color) {
    // name() gives lower-case "#rrggbb" without alpha, matching the table's keys whatever case the
    // colour was written in: QColor("#FDE66C") yields "#fde66c".
    const QString code = color.name();
    // An unknown code is returned upper-cased, so "#1a2b3c" is spoken as "#1A2B3C".
    return palette_names().value(code, code.toUpper());
}
