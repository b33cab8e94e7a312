/*
 * Checks the formatting toolbar on its own, plus the free placement functions it uses. Each test
 * gives the toolbar a bare parent widget standing in for a note, and the toolbar's setters,
 * signals, colour palettes and panel shape are checked. Palettes are opened through the toolbar's
 * colour buttons and reached through popup(). Each opening makes a new palette, and the toolbar
 * drops its reference once that palette is closed or destroyed. The last group of tests feeds
 * fixed rectangles to toolbar_position, popup_position and popup_max_height and compares the
 * returned points and heights.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <memory>

#include "services/placement.h"
#include "support/style_reach.h"
#include "support/toolbar_parts.h"
#include "widgets/color_picker.h"
#include "widgets/toolbar.h"

namespace {

// Index of the one marked swatch of a palette, -1 when none or several are marked.
int marked_index(const ColorPopup& popup) {
    // Stays -1 until a marked swatch is found.
    int found = -1;
    const QList<QPushButton*> swatches = picker_of(popup)->swatch_buttons();
    for (int i = 0; i < swatches.size(); ++i) {
        // Only the exact string "true" counts as marked.
        if (swatches[i]->property("current").toString() != QLatin1String("true")) continue;
        // A second marked swatch makes the result -1 at once, so this test fails for a palette
        // with several marks as well as for one with none.
        if (found != -1) return -1;
        found = i;
    }
    return found;
}

}  // namespace

// Builds each test's toolbar as a child of its own parent widget and exercises it directly,
// without a sticky note.
class TestToolbar : public QObject {
    Q_OBJECT

    // The toolbar lives, as in a note, as a tool window owned by its note window.
    std::unique_ptr<QWidget> _note;
    Toolbar* _toolbar = nullptr;

private Q_SLOTS:
    void init() {
        _note = std::make_unique<QWidget>();
        // Owned by `_note` through Qt parenting, so it is not deleted separately.
        _toolbar = new Toolbar(_note.get());
    }
    // Destroys the toolbar with every palette it opened still alive as its children.
    void cleanup() { _note.reset(); }

    void colour_tooltips_follow_the_setters() {
        // Default colours are the note defaults, shown in upper-case hex in the tooltips.
        QCOMPARE(background_button(*_toolbar)->toolTip(), QStringLiteral("Цвет фона — #FFF4A8"));
        QCOMPARE(text_color_button(*_toolbar)->toolTip(), QStringLiteral("Цвет текста — #222222"));

        // Sets background and text in one call.
        _toolbar->set_current_colors(QColor("#ffd55e"), QColor("#8a1c1c"));

        QCOMPARE(background_button(*_toolbar)->toolTip(), QStringLiteral("Цвет фона — #FFD55E"));
        QCOMPARE(background_button(*_toolbar)->swatch_color(), QColor("#ffd55e"));
        QCOMPARE(text_color_button(*_toolbar)->toolTip(), QStringLiteral("Цвет текста — #8A1C1C"));
        // The text button shows its colour through its style sheet, written in lower-case hex.
        QVERIFY(text_color_button(*_toolbar)->styleSheet().contains("color: #8a1c1c;"));
        // A screen reader hears the colour by its name rather than a letter on a button.
        QCOMPARE(background_button(*_toolbar)->accessibleName(),
                 QStringLiteral("Цвет фона: золотистый"));
        QCOMPARE(text_color_button(*_toolbar)->accessibleName(),
                 QStringLiteral("Цвет текста: тёмно-красный"));
    }

    void without_translucency_the_panel_is_cut_to_its_rounded_shape() {
        const QSize size = _toolbar->size();
        _toolbar->set_translucent(false);
        // With translucency off, the mask is the rounded panel: the corner pixels lie outside it,
        // while the middle of the top edge and of the left edge lie inside.
        const QRegion shape = _toolbar->mask();
        QVERIFY(!shape.contains(QPoint(0, 0)));
        QVERIFY(!shape.contains(QPoint(size.width() - 1, size.height() - 1)));
        QVERIFY(shape.contains(QPoint(size.width() / 2, 0)));
        QVERIFY(shape.contains(QPoint(0, size.height() / 2)));
        _toolbar->set_translucent(true);
        // Turning translucency back on removes the mask entirely.
        QVERIFY(_toolbar->mask().isEmpty());
    }

    void palette_opens_with_current_colour_marked_data() {
        QTest::addColumn<bool>("for_text");
        QTest::addColumn<int>("default_index");
        QTest::addColumn<int>("picked_index");
        // Defaults are marked at index 0 of the background swatches and index 1 of the text
        // swatches; the rows pick index 2 and index 7.
        QTest::newRow("background") << false << 0 << 2;
        QTest::newRow("text") << true << 1 << 7;
    }
    void palette_opens_with_current_colour_marked() {
        QFETCH(bool, for_text);
        QFETCH(int, default_index);
        QFETCH(int, picked_index);
        QPushButton* opener =
            for_text ? text_color_button(*_toolbar) : background_button(*_toolbar);
        // One spy watches the signal for the palette's kind and the other watches the opposite
        // kind, which must stay silent.
        QSignalSpy picks(_toolbar, for_text ? &Toolbar::text_color_selected
                                            : &Toolbar::background_color_selected);
        QSignalSpy other_picks(_toolbar, for_text ? &Toolbar::background_color_selected
                                                  : &Toolbar::text_color_selected);
        _toolbar->show();

        opener->click();
        ColorPopup* first = _toolbar->popup();
        QVERIFY(first != nullptr);
        QVERIFY(first->isVisible());
        QCOMPARE(first->for_text(), for_text);
        QCOMPARE(marked_index(*first), default_index);

        picker_of(*first)->swatch_buttons().at(picked_index)->click();
        QCOMPARE(picks.count(), 1);
        QCOMPARE(other_picks.count(), 0);
        const QColor picked = picks.at(0).at(0).value<QColor>();
        // The signal carries the swatch's colour; QColor::name() gives lower-case hex, so the
        // swatch table entry is lowered for comparison.
        QCOMPARE(picked.name(),
                 (for_text ? TEXT_SWATCHES : BACKGROUND_SWATCHES)[picked_index].toLower());
        QVERIFY(!first->isVisible());

        // The note shows the pick back on the toolbar; the next palette starts from it.
        for_text ? _toolbar->set_text_color(picked) : _toolbar->set_background_color(picked);
        opener->click();
        ColorPopup* second = _toolbar->popup();
        // Reopening builds a new palette rather than reusing the closed one, and it starts from
        // the colour set afterwards.
        QVERIFY(second != nullptr && second != first);
        QCOMPARE(marked_index(*second), picked_index);
    }

    // The toolbar's rules dress its own controls only: the palettes it opens and the colour
    // dialog opened from them keep their colours and fonts.
    void palettes_and_their_colour_dialog_keep_their_look_data() {
        QTest::addColumn<bool>("for_text");
        QTest::newRow("background") << false;
        QTest::newRow("text") << true;
    }
    void palettes_and_their_colour_dialog_keep_their_look() {
        QFETCH(bool, for_text);
        _toolbar->show();
        (for_text ? text_color_button(*_toolbar) : background_button(*_toolbar))->click();
        ColorPopup* palette = _toolbar->popup();
        // A palette with no parent, given the toolbar's current colour and placed as the toolbar
        // would place it, shows the look that toolbar styling must not change.
        ColorPopup alone(nullptr, for_text);
        alone.set_current(QColor(for_text ? "#222222" : "#fff4a8"));
        place_popup(&alone, _toolbar);

        // Pixel-for-pixel equality with the unparented palette.
        QCOMPARE(palette->grab().toImage(), alone.grab().toImage());
        // An empty list means no part of the colour dialog reached from the palette carries
        // styling.
        QCOMPARE(styled_parts_of_colour_dialog(picker_of(*palette)), QStringList());
    }

    // Whatever colour the colour buttons show, their tooltips are drawn like any other tooltip;
    // a white text colour once gave the "A" button a white-on-white one.
    void colour_button_tooltips_look_like_any_tooltip_data() {
        QTest::addColumn<bool>("for_text");
        QTest::newRow("text colour") << true;
        QTest::newRow("background colour") << false;
    }
    void colour_button_tooltips_look_like_any_tooltip() {
        QFETCH(bool, for_text);
        // White for both colours; the tooltip must still match the look of a tooltip without a
        // widget.
        _toolbar->set_current_colors(QColor("#ffffff"), QColor("#ffffff"));
        _toolbar->show();
        QWidget* button = for_text ? static_cast<QWidget*>(text_color_button(*_toolbar))
                                   : background_button(*_toolbar);

        // Renders the button's own tooltip text with the button as owner and again with no owner;
        // the two images must match.
        const QImage look = tooltip_look(button->toolTip(), button);
        QVERIFY(!look.isNull());
        QCOMPARE(look, tooltip_look(button->toolTip()));
    }

    void opening_a_palette_closes_the_previous_one() {
        _toolbar->show();
        background_button(*_toolbar)->click();
        ColorPopup* background = _toolbar->popup();
        // Opening the text palette hides the background palette, and popup() now returns the text
        // one.
        text_color_button(*_toolbar)->click();
        QVERIFY(!background->isVisible());
        QVERIFY(_toolbar->popup()->isVisible());
        QVERIFY(_toolbar->popup()->for_text());
    }

    void destroyed_palette_is_forgotten() {
        _toolbar->show();
        background_button(*_toolbar)->click();
        // Deletes the palette from outside the toolbar; popup() must then return null.
        std::unique_ptr<ColorPopup> palette(_toolbar->popup());
        palette.reset();
        QCOMPARE(_toolbar->popup(), nullptr);
        _toolbar->hide();  // must not reach for the destroyed palette
    }

    void hiding_the_toolbar_closes_its_palette() {
        _toolbar->show();
        background_button(*_toolbar)->click();
        ColorPopup* palette = _toolbar->popup();
        QVERIFY(palette->isVisible());

        _note->show();
        // Hiding the parent alone does not hide the toolbar window or its palette, so it is hidden
        // explicitly next.
        _note->hide();  // hiding the note alone leaves the tool window to its owner
        _toolbar->hide();

        QVERIFY(!palette->isVisible());
        // Hiding the toolbar closes its palette and clears popup().
        QCOMPARE(_toolbar->popup(), nullptr);
    }

    void opacity_setter_is_silent_slider_is_not() {
        QSignalSpy spy(_toolbar, &Toolbar::opacity_changed);
        // The setter moves the slider and label but emits nothing; only a change through the
        // slider emits, with the new percentage.
        _toolbar->set_opacity_value(55);
        QCOMPARE(opacity_slider(*_toolbar)->value(), 55);
        QCOMPARE(opacity_label(*_toolbar)->text(), QStringLiteral("55%"));
        QCOMPARE(spy.count(), 0);

        opacity_slider(*_toolbar)->setValue(70);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 70);
        QCOMPARE(opacity_label(*_toolbar)->text(), QStringLiteral("70%"));
    }

    void step_buttons_change_the_font_size_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("emitted");
        QTest::newRow("minus") << 18 << false << 17 << 1;
        QTest::newRow("plus") << 18 << true << 19 << 1;
        // 8 and 72 are the field's ends; a step button pressed at an end changes nothing and emits
        // nothing.
        QTest::newRow("minus at the bottom") << 8 << false << 8 << 0;
        QTest::newRow("plus at the top") << 72 << true << 72 << 0;
    }
    void step_buttons_change_the_font_size() {
        QFETCH(int, start);
        QFETCH(bool, plus);
        QFETCH(int, expected);
        QFETCH(int, emitted);
        // Set before the spy is attached, so the start value's own change is not counted.
        font_size_field(*_toolbar)->setValue(start);
        QSignalSpy spy(_toolbar, &Toolbar::font_size_changed);

        (plus ? font_plus_button(*_toolbar) : font_minus_button(*_toolbar))->click();

        QCOMPARE(font_size_field(*_toolbar)->value(), expected);
        QCOMPARE(spy.count(), emitted);
        if (emitted) QCOMPARE(spy.at(0).at(0).toInt(), expected);
    }

    void bold_setter_is_silent_button_is_not() {
        QSignalSpy spy(_toolbar, &Toolbar::bold_toggled);
        _toolbar->set_bold_checked(true);
        QVERIFY(bold_button(*_toolbar)->isChecked());
        QCOMPARE(spy.count(), 0);

        bold_button(*_toolbar)->click();
        QCOMPARE(spy.count(), 1);
        // Setting bold left the button checked, so clicking unchecks it and emits false.
        QCOMPARE(spy.at(0).at(0).toBool(), false);
    }

    void delete_button_asks_for_deletion() {
        QSignalSpy spy(_toolbar, &Toolbar::delete_requested);
        // One click emits exactly one deletion request.
        delete_button(*_toolbar)->click();
        QCOMPARE(spy.count(), 1);
    }

    void toolbar_position_data() {
        QTest::addColumn<QRect>("note");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 800, 800);
        // The toolbar is 250 × 60. A note ending at x 300 gets the toolbar at 300 + 8 = 308 with
        // the same top.
        QTest::newRow("right of the note") << QRect(100, 40, 200, 150) << screen << QPoint(308, 40);
        // Right of 700 there is no room (708 + 250 > 800), so the toolbar goes left: 500 − 8 − 250
        // = 242.
        QTest::newRow("left when the right is full")
            << QRect(500, 40, 200, 150) << screen << QPoint(242, 40);
        // Neither 758 + 250 nor 100 − 258 fits, so the toolbar goes over the note against the
        // right edge: 800 − 250 = 550.
        QTest::newRow("over the note when neither side fits")
            << QRect(100, 40, 650, 150) << screen << QPoint(550, 40);
        // Aligned with a note at y 780, the toolbar would pass the bottom, so it is lifted to 800
        // − 60 = 740.
        QTest::newRow("lifted above the bottom")
            << QRect(100, 780, 200, 150) << screen << QPoint(308, 740);
        // Neither side fits inside the second area (800 to 1600), so the toolbar is pushed against
        // its right edge: 1600 − 250 = 1350.
        QTest::newRow("second screen, pushed in")
            << QRect(820, 40, 760, 150) << QRect(800, 0, 800, 600) << QPoint(1350, 40);
    }
    void toolbar_position() {
        QFETCH(QRect, note);
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        QCOMPARE(::toolbar_position(note, QSize(250, 60), area), expected);
    }

    void popup_position_data() {
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<int>("anchor_top");
        QTest::addColumn<QPoint>("expected");
        // A 150 × 200 popup opens 6 px right of the panel's right edge: 400 + 6 = 406, at the
        // anchor's top.
        QTest::newRow("right of the panel") << QRect(100, 100, 300, 60) << 106 << QPoint(406, 106);
        // 780 + 6 + 150 passes 800, so the popup goes left: 600 − 6 − 150 = 444.
        QTest::newRow("left when the right is full")
            << QRect(600, 100, 180, 60) << 106 << QPoint(444, 106);
        // Neither side fits, so the popup is pushed against the right edge: 800 − 150 = 650.
        QTest::newRow("pushed in") << QRect(50, 100, 700, 60) << 106 << QPoint(650, 106);
        // From anchor 706 a 200-tall popup would pass 800, so it is lifted to 600.
        QTest::newRow("lifted above the bottom")
            << QRect(100, 700, 300, 60) << 706 << QPoint(406, 600);
    }
    void popup_position() {
        QFETCH(QRect, panel);
        QFETCH(int, anchor_top);
        QFETCH(QPoint, expected);
        QCOMPARE(::popup_position(QSize(150, 200), panel, anchor_top, QRect(0, 0, 800, 800)),
                 expected);
    }

    void popup_height_limit() {
        // An 800-tall area gives 784; an area only 100 tall still gives 160, more than the area
        // itself.
        QCOMPARE(popup_max_height(QRect(0, 0, 800, 800)), 784);
        QCOMPARE(popup_max_height(QRect(0, 0, 800, 100)), 160);
    }

    void palette_near_the_bottom_is_lifted_onto_the_screen() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Puts the toolbar's bottom on the work area's bottom, so a palette aligned with a button
        // would pass the bottom.
        _toolbar->move(area.left() + 100, area.bottom() - _toolbar->height());
        _toolbar->show();

        text_color_button(*_toolbar)->click();

        const QRect palette = _toolbar->popup()->geometry();
        // The palette is lifted until its bottom meets the area's bottom.
        QCOMPARE(palette.bottom(), area.bottom());
        // QRect::right() is the last column inside, so + 1 + 6 puts the palette 6 px past the
        // toolbar.
        QCOMPARE(palette.left(), _toolbar->geometry().right() + 1 + 6);
    }
};

QTEST_MAIN(TestToolbar)
#include "test_toolbar.moc"
