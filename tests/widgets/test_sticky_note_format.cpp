/*
 * Checks a sticky note's formatting behaviour through its toolbar, editor and stored record. Each
 * test gets a fresh fixture and a shown note holding "one two three" at 100, 100 with its toolbar
 * already open. Toolbar controls are reached through helper lookups, and each change is checked
 * three ways: in the editor's character formats, in the window's record, and in the note read back
 * from the fixture's database. Helpers in the anonymous namespace find palette swatches by
 * tooltip, list the marked swatches, flatten per-character point sizes and test whether a grabbed
 * pixel is a mix of two colours.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "support/note_fixture.h"
#include "support/toolbar_parts.h"
#include "widgets/color_picker.h"
#include "widgets/sticky_note.h"
#include "widgets/toolbar.h"

namespace {
// Finds a palette swatch by its tooltip. The comparison is exact, so the colour must be written as
// the tooltip writes it (upper-case hex in these tests); returns null when no swatch matches.
QPushButton* swatch_of(ColorPopup* popup, const QString& color) {
    for (QPushButton* swatch : picker_of(*popup)->swatch_buttons()) {
        if (swatch->toolTip() == color) return swatch;
    }
    return nullptr;
}

// Collects the tooltips of the swatches whose "current" property reads "true", in swatch order. A
// correct palette yields exactly one entry.
QStringList marked_swatches(ColorPopup* popup) {
    QStringList marked;
    for (QPushButton* swatch : picker_of(*popup)->swatch_buttons()) {
        if (swatch->property("current").toString() == "true") marked << swatch->toolTip();
    }
    return marked;
}

// Whether `pixel` is `from` mixed with some share of `to`, as a translucent `to` drawn over
// `from` gives it.
bool is_blend(const QColor& pixel, const QColor& from, const QColor& to) {
    // Per-channel distance from `from` to `to`, and how far the pixel has moved from `from` along
    // each channel.
    const int spans[] = {to.red() - from.red(), to.green() - from.green(), to.blue() - from.blue()};
    const int offsets[] = {pixel.red() - from.red(), pixel.green() - from.green(),
                           pixel.blue() - from.blue()};
    // Picks the channel with the largest absolute span, so the mix share is measured where
    // rounding matters least. With `from` #fff4a8 (255,244,168) and `to` #222222 (34,34,34), the
    // spans are -221, -210 and -134, so red is chosen.
    const int widest = static_cast<int>(
        std::max_element(spans, spans + 3, [](int a, int b) { return std::abs(a) < std::abs(b); }) -
        spans);
    // For pixel (145,139,101) against those colours: share = -110 / -221 ≈ 0.498. Green then
    // predicts ≈ -104.5 against an actual -105, and blue ≈ -66.7 against -67, so both fall within
    // the tolerance.
    const double share = double(offsets[widest]) / spans[widest];
    // Allows 2% of slack beyond either end for rounding, but rejects colours lying past `from` or
    // past `to`.
    if (share < -0.02 || share > 1.02) return false;
    for (int channel = 0; channel < 3; ++channel) {
        // Each channel may miss its predicted value by at most 3 levels; a grey track or any third
        // colour fails here.
        if (std::abs(offsets[channel] - share * spans[channel]) > 3) return false;
    }
    return true;
}

// The point size of every character of the document, in order.
QList<qreal> point_sizes(QTextEdit* editor) {
    // Walks every block and every fragment, appending the fragment's size once per character. "one
    // two three" therefore yields 13 entries; block separators are not counted.
    QList<qreal> sizes;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (int index = 0; index < fragment.length(); ++index) {
                sizes << fragment.charFormat().fontPointSize();
            }
        }
    }
    return sizes;
}
}  // namespace

// Each test works on `_window`, a note built from a stored record. `_fixture` owns the database
// and settings that the note writes to.
class TestStickyNoteFormat : public QObject {
    Q_OBJECT

    std::unique_ptr<NoteFixture> _fixture;
    std::unique_ptr<StickyNote> _window;

    StickyNote& window() { return *_window; }
    // Reads the note back from the database on every call, so it shows what was actually saved
    // rather than the window's in-memory record.
    Note stored() { return *_fixture->database->get_note(*_window->record().id); }

private Q_SLOTS:
    void init() {
        _fixture = std::make_unique<NoteFixture>();
        _window = std::make_unique<StickyNote>(
            _fixture->stored({{"content", "one two three"}, {"x", 100}, {"y", 100}}),
            *_fixture->database, &_fixture->settings);
        // The toolbar is shown by toggling it on after the note is shown. Every test here expects
        // the toolbar to be visible already.
        window().show();
        window().toggle_toolbar();
        QVERIFY(window().toolbar()->isVisible());
    }
    void cleanup() {
        // The window was built from the fixture's database and settings, so it is destroyed before
        // the fixture.
        _window.reset();
        _fixture.reset();
    }

    // A long note's scroll bar is slimmer than the stock one and drawn in the note's colours
    // alone: a handle in a shade of the text colour over the note's body, no grey track and no
    // arrow buttons. It follows a change of colours.
    void scroll_bar_is_slim_and_in_the_note_colours_data() {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("text");
        QTest::newRow("default colours") << "#fff4a8"
                                         << "#222222";
        QTest::newRow("blue note") << "#a8d8ff"
                                   << "#123e7a";
        QTest::newRow("grey note, red text") << "#e8e8e8"
                                             << "#8a1c1c";
    }
    void scroll_bar_is_slim_and_in_the_note_colours() {
        QFETCH(QString, background);
        QFETCH(QString, text);
        // Sixty lines are more than the note's height can show, so the vertical scroll bar has to
        // appear.
        window().editor()->setPlainText(QStringLiteral("строка\n").repeated(60));
        window().set_background_color(QColor(background));
        window().set_text_color(QColor(text));
        QScrollBar* bar = window().editor()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        // Slimmer than the style's standard scroll bar extent.
        QVERIFY(bar->width() < window().style()->pixelMetric(QStyle::PM_ScrollBarExtent));

        // Grabs the whole note and scans only the scroll bar's rectangle, mapped from the bar's
        // own coordinates into the window's.
        const QImage note = window().grab().toImage();
        const QRect area(bar->mapTo(&window(), QPoint(0, 0)), bar->size());
        int handle_pixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = note.pixelColor(x, y);
                // Every pixel of the bar must lie on the line from the background colour to the
                // text colour; the failure message names the colour and position.
                QVERIFY2(
                    is_blend(pixel, QColor(background), QColor(text)),
                    qPrintable(QStringLiteral("%1 at %2, %3").arg(pixel.name()).arg(x).arg(y)));
                // Pixels that differ from the plain background count as handle, so the test also
                // fails if no handle is drawn at all.
                if (pixel != QColor(background)) ++handle_pixels;
            }
        }
        QVERIFY(handle_pixels > 0);
    }

    void picked_background_is_stored_lower_case_and_marked_next_time() {
        background_button(*window().toolbar())->click();
        ColorPopup* popup = window().toolbar()->popup();
        QVERIFY(popup != nullptr && popup->isVisible());
        // The palette opens with the note's current background marked, and tooltips carry the
        // colour in upper-case hex.
        QCOMPARE(marked_swatches(popup), QStringList("#FFF4A8"));
        swatch_of(popup, "#FFD55E")->click();
        QVERIFY(!popup->isVisible());
        // The swatch's upper-case name is stored as lower-case hex in both the record and the
        // database.
        QCOMPARE(window().record().background_color, QString("#ffd55e"));
        QCOMPARE(stored().background_color, QString("#ffd55e"));
        // The button tooltip follows the new colour, still in upper case.
        QCOMPARE(background_button(*window().toolbar())->toolTip(), QString("Цвет фона — #FFD55E"));
        background_button(*window().toolbar())->click();
        QCOMPARE(marked_swatches(window().toolbar()->popup()), QStringList("#FFD55E"));
    }

    void picked_text_colour_reaches_every_character_and_is_marked_next_time() {
        text_color_button(*window().toolbar())->click();
        swatch_of(window().toolbar()->popup(), "#123E7A")->click();
        QCOMPARE(stored().text_color, QString("#123e7a"));
        // The colour must also be written into the saved HTML, not only into the record's colour
        // field.
        QVERIFY(stored().content.contains("#123e7a"));
        QCOMPARE(text_color_button(*window().toolbar())->toolTip(),
                 QString("Цвет текста — #123E7A"));
        text_color_button(*window().toolbar())->click();
        QCOMPARE(marked_swatches(window().toolbar()->popup()), QStringList("#123E7A"));
    }

    void font_size_without_selection_reaches_every_character() {
        font_size_field(*window().toolbar())->setValue(24);
        // With no selection the size applies to all 13 characters, and it is stored both as the
        // note's size and inside the HTML.
        QCOMPARE(point_sizes(window().editor()), QList<qreal>(13, 24));
        QCOMPARE(stored().font_size, 24);
        QVERIFY(stored().content.contains("font-size:24pt"));
    }

    void font_size_with_selection_changes_only_that_word() {
        QTextCursor cursor = window().editor()->textCursor();
        // Anchor at 4 and position at 7 select the characters "two".
        cursor.setPosition(4);
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        window().editor()->setTextCursor(cursor);
        font_size_field(*window().toolbar())->setValue(30);
        const QList<qreal> sizes = point_sizes(window().editor());
        // Characters 4 to 6 take the new size; those before and after keep sizes other than 30.
        QCOMPARE(sizes.mid(4, 3), QList<qreal>(3, 30));
        QVERIFY(!sizes.mid(0, 4).contains(30));
        QVERIFY(!sizes.mid(7).contains(30));
    }

    // With the cursor at the end and nothing selected, bold is stored as the note's flag at once,
    // but no existing text is made bold.
    void bold_without_selection_only_changes_what_is_typed_next() {
        QTextCursor end = window().editor()->textCursor();
        end.movePosition(QTextCursor::End);
        window().editor()->setTextCursor(end);
        bold_button(*window().toolbar())->click();
        QCOMPARE(stored().bold, true);
        QVERIFY(!stored().content.contains("font-weight:700"));
        QTest::keyClicks(window().editor(), "X");
        QCOMPARE(window().editor()->textCursor().charFormat().fontWeight(), int(QFont::Bold));
        // The typed "X" carries bold only in the editor until this explicit save writes it into
        // the HTML.
        window().save_note();
        QVERIFY(stored().content.contains("font-weight:700"));
    }

    void oversized_font_shows_the_limit_and_keeps_the_record() {
        // A stored size of 100 is beyond the field's top of 72. The field shows 72, while the
        // record keeps 100 and saving writes 100 back unchanged.
        StickyNote big(_fixture->stored({{"font_size", 100}}), *_fixture->database,
                       &_fixture->settings);
        QCOMPARE(font_size_field(*big.toolbar())->value(), 72);
        QCOMPARE(big.record().font_size, 100);
        big.save_note();
        QCOMPARE(_fixture->database->get_note(*big.record().id)->font_size, 100);
    }

    void a_toolbar_built_later_shows_the_note_as_it_is_now() {
        StickyNote other(_fixture->stored({{"opacity", 0.5}, {"bold", true}}), *_fixture->database,
                         &_fixture->settings);
        // This note's toolbar has never been shown. The colour change happens before toolbar() is
        // first called, and the toolbar must still reflect it.
        QVERIFY(!other.toolbar_visible());
        other.set_background_color(QColor("#a8d8ff"));
        Toolbar* toolbar = other.toolbar();
        QCOMPARE(background_button(*toolbar)->toolTip(), QString("Цвет фона — #A8D8FF"));
        QCOMPARE(opacity_slider(*toolbar)->value(), 50);
        QVERIFY(bold_button(*toolbar)->isChecked());
        // 18 is the size shown for a record that sets none.
        QCOMPARE(font_size_field(*toolbar)->value(), 18);
        QVERIFY(!toolbar->isVisible());
    }

    void hiding_the_note_closes_toolbar_and_palette() {
        background_button(*window().toolbar())->click();
        ColorPopup* popup = window().toolbar()->popup();
        QVERIFY(popup->isVisible());
        // Hiding the note hides both the toolbar and any open palette. Showing the note again does
        // not bring the toolbar back.
        window().hide_note();
        QVERIFY(!window().toolbar()->isVisible());
        QVERIFY(!popup->isVisible());
        window().show();
        QVERIFY(!window().toolbar()->isVisible());
    }

    // The toolbar starts to the right of the note with an 8 px gap: 100 + 380 + 8 = 488.
    void toolbar_stands_beside_the_note() {
        // Offscreen work area: 0, 0, 800 × 800; the note is 380 wide at x = 100.
        QCOMPARE(window().toolbar()->pos(), QPoint(100 + 380 + 8, 100));
        window().move(350, 120);
        window().begin_move(QPoint(360, 130));
        window().move_to(QPoint(400, 130));
        // A header drag of 40 px moves the note from 350 to 390. The toolbar is then expected on
        // the left: its x is 390 minus its width minus the 8 px gap.
        QCOMPARE(window().toolbar()->x(), 390 - window().toolbar()->width() - 8);
    }

    void formatting_is_saved_without_search_marks() {
        // A search highlight is active while formatting changes. The saved HTML gets the new size
        // but must not contain the highlight colour checked below.
        window().highlight("two");
        bold_button(*window().toolbar())->click();
        font_size_field(*window().toolbar())->setValue(20);
        const QString html = stored().content;
        QVERIFY(html.contains("font-size:20pt"));
        QVERIFY(!html.contains("#ffe36e"));
    }
};

QTEST_MAIN(TestStickyNoteFormat)
#include "test_sticky_note_format.moc"
