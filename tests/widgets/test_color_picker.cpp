/*
 * Tests the colour picker and its popup. The cases cover which swatches are marked as current, the
 * custom-colour flow, a popup click that emits once and hides, the 3×4 grid and its tooltips, and
 * that the popup's style sheets reach neither the colour dialog nor tooltips. They also cover what
 * screen readers are told. AnsweringPicker overrides the dialog hook so no dialog opens, marked()
 * reads each swatch's "current" property, and most slots take their cases from a matching _data
 * function.
 */
#include <QAccessible>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "support/named_child.h"
#include "support/style_reach.h"
#include "support/toolbar_parts.h"
#include "widgets/color_names.h"
#include "widgets/color_picker.h"

namespace {

// A picker whose colour dialog answers with a prepared colour (invalid = cancelled).
class AnsweringPicker : public ColorPicker {
public:
    QColor answer;
    QColor asked_start;

protected:
    // Records the colour the picker starts the dialog from: white when nothing is current,
    // otherwise the current colour, as the custom_color rows expect.
    QColor ask_custom_color(const QColor& start) override {
        asked_start = start;
        return answer;
    }
};

// Indexes of the swatches whose `current` property reads "true".
QList<int> marked(const ColorPicker& picker) {
    QList<int> indexes;
    const QList<QPushButton*> buttons = picker.swatch_buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        // QVariant turns both a bool true and the text "true" into "true", so either form of the
        // property counts as marked.
        if (buttons[i]->property("current").toString() == QLatin1String("true")) indexes.append(i);
    }
    return indexes;
}

QColor color_at(const QSignalSpy& spy, int index) {
    // The first argument of the index-th emission, the chosen colour.
    return spy.at(index).at(0).value<QColor>();
}

}  // namespace

class TestColorPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void set_current_marks_matching_swatch_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QList<int>>("expected");
        // Matching ignores case: "#FFF4A8" and "#fff4a8" both mark swatch 0, "#e8e8e8" marks the
        // twelfth and last, and "#123456" marks none.
        QTest::newRow("upper case") << "#FFF4A8" << QList<int>{0};
        QTest::newRow("lower case") << "#fff4a8" << QList<int>{0};
        QTest::newRow("last swatch") << "#e8e8e8" << QList<int>{11};
        QTest::newRow("outside the palette") << "#123456" << QList<int>{};
    }
    void set_current_marks_matching_swatch() {
        QFETCH(QString, color);
        QFETCH(QList<int>, expected);
        ColorPicker picker;
        picker.set_current(QColor(TEXT_SWATCHES[0]));  // an earlier mark must not survive
        picker.set_current(QColor(color));
        QCOMPARE(marked(picker), expected);
        for (QPushButton* swatch : picker.swatch_buttons()) {
            // Unmarked swatches carry a valid property too, not an absent one.
            QVERIFY(swatch->property("current").isValid());
        }
    }

    // The marked swatch shows the dark 2-pixel border at once, and loses it when the mark moves.
    void marked_swatch_is_restyled_at_once() {
        ColorPicker picker;
        const QList<QPushButton*> swatches = picker.swatch_buttons();
        const auto inner_border = [&](int index) {
            // Pixel 1 of the middle row lies inside the 2-pixel border, so it shows the border
            // colour when marked and the swatch's own fill otherwise.
            return swatches[index]->grab().toImage().pixelColor(1, ColorPicker::SWATCH_SIZE / 2);
        };
        const QColor dark(QStringLiteral("#1a1a1a"));
        picker.set_current(QColor(BACKGROUND_SWATCHES[0]));
        QCOMPARE(inner_border(0), dark);
        QCOMPARE(inner_border(1), QColor(BACKGROUND_SWATCHES[1]));

        picker.set_current(QColor(BACKGROUND_SWATCHES[1]));
        // Moving the mark to swatch 1 gives swatch 0 back its fill colour at the border pixel.
        QCOMPARE(inner_border(0), QColor(BACKGROUND_SWATCHES[0]));
        QCOMPARE(inner_border(1), dark);
    }

    void popup_without_current_marks_nothing() {
        ColorPopup popup;
        // A new popup has no current colour, so no swatch may be marked.
        QVERIFY(marked(*picker_of(popup)).isEmpty());
    }

    void custom_color_data() {
        QTest::addColumn<QColor>("previous");
        QTest::addColumn<QColor>("answer");
        QTest::addColumn<QColor>("expected_start");
        QTest::addColumn<QList<int>>("expected_marked");
        QTest::addColumn<bool>("emitted");
        const QColor none;
        // #ffd55e is swatch 2, so it gets marked and emitted; with nothing current the dialog
        // starts from white.
        QTest::newRow("palette colour")
            << none << QColor("#ffd55e") << QColor(Qt::white) << QList<int>{2} << true;
        // A colour outside the palette is emitted but clears the mark, and the dialog starts from
        // the previous colour.
        QTest::newRow("other colour unmarks")
            << QColor("#FFF4A8") << QColor("#123457") << QColor("#FFF4A8") << QList<int>{} << true;
        // An invalid answer counts as a cancel: nothing is emitted and the earlier mark, #FFC49B
        // at swatch 3, stays.
        QTest::newRow("cancel keeps marking")
            << QColor("#FFC49B") << none << QColor("#FFC49B") << QList<int>{3} << false;
        QTest::newRow("cancel without current")
            << none << none << QColor(Qt::white) << QList<int>{} << false;
    }
    void custom_color() {
        QFETCH(QColor, previous);
        QFETCH(QColor, answer);
        QFETCH(QColor, expected_start);
        QFETCH(QList<int>, expected_marked);
        QFETCH(bool, emitted);
        AnsweringPicker picker;
        if (previous.isValid()) picker.set_current(previous);
        picker.answer = answer;
        QSignalSpy spy(&picker, &ColorPicker::color_selected);

        // Clicking the custom button calls the overridden ask_custom_color instead of opening a
        // dialog.
        named_child<QPushButton>(picker, "customButton")->click();

        QCOMPARE(picker.asked_start, expected_start);
        QCOMPARE(marked(picker), expected_marked);
        QCOMPARE(spy.count(), emitted ? 1 : 0);
        if (emitted) QCOMPARE(color_at(spy, 0), answer);
    }

    void popup_swatch_click_emits_once_and_hides_data() {
        QTest::addColumn<bool>("for_text");
        QTest::addColumn<QStringList>("palette");
        QTest::newRow("background") << false << BACKGROUND_SWATCHES;
        QTest::newRow("text") << true << TEXT_SWATCHES;
    }
    void popup_swatch_click_emits_once_and_hides() {
        QFETCH(bool, for_text);
        QFETCH(QStringList, palette);
        // The second argument selects the text palette when true and the background palette when
        // false, as the rows pair them.
        ColorPopup popup(nullptr, for_text);
        QCOMPARE(popup.for_text(), for_text);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QSignalSpy spy(&popup, &ColorPopup::color_selected);

        // A real mouse click on the sixth swatch, index 5, of whichever palette the row picked.
        QTest::mouseClick(picker_of(popup)->swatch_buttons().at(5), Qt::LeftButton);

        QCOMPARE(spy.count(), 1);
        QCOMPARE(color_at(spy, 0), QColor(palette[5]));
        // A choice hides the popup and marks the clicked swatch.
        QVERIFY(!popup.isVisible());
        QCOMPARE(marked(*picker_of(popup)), QList<int>{5});
    }

    void palette_grid_data() {
        QTest::addColumn<bool>("for_text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("palette");
        QTest::newRow("background") << false << QStringLiteral("Цвет фона") << BACKGROUND_SWATCHES;
        QTest::newRow("text") << true << QStringLiteral("Цвет текста") << TEXT_SWATCHES;
    }
    void palette_grid() {
        QFETCH(bool, for_text);
        QFETCH(QString, title);
        QFETCH(QStringList, palette);
        ColorPopup popup(nullptr, for_text);
        QCOMPARE(named_child<QLabel>(popup, "pickerTitle")->text(), title);
        auto* grid = picker_of(popup)->findChild<QGridLayout*>();
        QVERIFY(grid != nullptr);
        // Twelve swatches fill 3 rows of 4; swatch i sits at row i / 4, column i % 4, e.g. swatch
        // 6 at row 1, column 2.
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->columnCount(), 4);
        const QList<QPushButton*> swatches = picker_of(popup)->swatch_buttons();
        QCOMPARE(swatches.size(), palette.size());
        for (int i = 0; i < swatches.size(); ++i) {
            int row = 0, column = 0, row_span = 0, column_span = 0;
            grid->getItemPosition(grid->indexOf(swatches[i]), &row, &column, &row_span,
                                  &column_span);
            QCOMPARE(QPoint(column, row), QPoint(i % 4, i / 4));
            // Each tooltip is the palette's entry text as given.
            QCOMPARE(swatches[i]->toolTip(), palette[i]);
        }
    }

    // The popup's transparent background and the picker's rules stay on the popup: the colour
    // dialog opened from "Свой цвет…" looks as it does anywhere else, not black.
    void colour_dialog_keeps_its_own_look_data() {
        QTest::addColumn<bool>("for_text");
        QTest::newRow("background palette") << false;
        QTest::newRow("text palette") << true;
    }
    void colour_dialog_keeps_its_own_look() {
        QFETCH(bool, for_text);
        ColorPopup popup(nullptr, for_text);
        popup.show();
        // Opened over the picker as the custom button opens it; an empty list means no widget of
        // that dialog differs from a dialog with no parent.
        QCOMPARE(styled_parts_of_colour_dialog(picker_of(popup)), QStringList());
    }

    // A swatch's fill stays on the swatch: its tooltip is drawn like any other, also for black
    // and for white.
    void swatch_tooltips_look_like_any_tooltip_data() {
        QTest::addColumn<bool>("for_text");
        QTest::addColumn<int>("index");
        QTest::newRow("black") << true << 0;
        QTest::newRow("dark red") << true << 4;
        QTest::newRow("white") << false << 10;
    }
    void swatch_tooltips_look_like_any_tooltip() {
        QFETCH(bool, for_text);
        QFETCH(int, index);
        ColorPopup popup(nullptr, for_text);
        popup.show();
        QPushButton* swatch = picker_of(popup)->swatch_buttons().at(index);
        const QImage look = tooltip_look(swatch->toolTip(), swatch);
        // A null image would mean no tooltip was found, and the equality below would then compare
        // nothing.
        QVERIFY(!look.isNull());
        // The same text shown for a plain widget must give an identical image, pixel for pixel.
        QCOMPARE(look, tooltip_look(swatch->toolTip()));
    }

    // Screen readers meet the palette as a list of colours, the chosen one selected.
    void screen_readers_read_the_palette_as_a_list_data() {
        QTest::addColumn<bool>("for_text");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("name");
        // #A8E6CF is swatch 8 of the background palette and #000000 swatch 0 of the text palette;
        // #123456 is in neither, so no item is selected.
        QTest::newRow("background") << false << "#A8E6CF" << 8 << "мятный";
        QTest::newRow("text") << true << "#000000" << 0 << "чёрный";
        QTest::newRow("a colour of one's own") << false << "#123456" << -1 << "";
    }
    void screen_readers_read_the_palette_as_a_list() {
        QFETCH(bool, for_text);
        QFETCH(QString, current);
        QFETCH(int, selected);
        QFETCH(QString, name);
        ColorPopup popup(nullptr, for_text);
        popup.set_current(QColor(current));
        // The popup, its title label and the swatch list all carry the same name.
        QCOMPARE(popup.accessibleName(), named_child<QLabel>(popup, "pickerTitle")->text());
        const QList<QPushButton*> swatches = picker_of(popup)->swatch_buttons();
        QAccessibleInterface* list =
            QAccessible::queryAccessibleInterface(swatches.first()->parentWidget());
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), named_child<QLabel>(popup, "pickerTitle")->text());
        QList<int> selected_rows;
        for (int i = 0; i < swatches.size(); ++i) {
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(swatches[i]);
            QCOMPARE(item->role(), QAccessible::ListItem);
            // Every swatch of both palettes has a Russian name, and its code as description.
            QVERIFY(!item->text(QAccessible::Name).startsWith(u'#'));
            QCOMPARE(item->text(QAccessible::Description), swatches[i]->toolTip());
            // Collects every selected item, so a second selected swatch would also fail the
            // comparison below.
            if (item->state().selected) selected_rows.append(i);
        }
        QCOMPARE(selected_rows, selected < 0 ? QList<int>{} : QList<int>{selected});
        if (selected >= 0) {
            QCOMPARE(swatches[selected]->accessibleName(), name);
            // Pressed through the screen reader, a swatch is chosen like a click chooses it.
            QSignalSpy chosen(&popup, &ColorPopup::color_selected);
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(swatches[selected]);
            // The accessible press action must emit color_selected on the popup exactly once, as a
            // click does.
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(chosen.count(), 1);
        }
    }

    void a_colour_of_ones_own_is_spoken_by_its_code() {
        QCOMPARE(spoken_color_name(QColor(QStringLiteral("#a8e6cf"))), QStringLiteral("мятный"));
        // One unit off #a8e6cf in the blue channel is enough to lose the name: the upper-case code
        // is spoken instead.
        QCOMPARE(spoken_color_name(QColor(QStringLiteral("#a8e6ce"))), QStringLiteral("#A8E6CE"));
    }

    void swatch_tooltip_is_upper_case() {
        // make_swatch returns a button without a parent, which the unique_ptr deletes at the end
        // of the slot.
        const std::unique_ptr<QPushButton> swatch(make_swatch(QStringLiteral("#ffd55e")));
        QCOMPARE(swatch->toolTip(), QStringLiteral("#FFD55E"));
        // The swatch is square at SWATCH_SIZE, the same constant the border check uses for its
        // middle row.
        QCOMPARE(swatch->size(), QSize(ColorPicker::SWATCH_SIZE, ColorPicker::SWATCH_SIZE));
        QVERIFY(swatch->parent() == nullptr);
    }
};

QTEST_MAIN(TestColorPicker)
#include "test_color_picker.moc"
