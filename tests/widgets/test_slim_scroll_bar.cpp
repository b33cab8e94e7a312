/*
 * Builds a bare vertical QScrollBar and makes it slim with make_slim. It then gives the bar a
 * range of 0 to 100, a page of 20 and a length of 200 pixels, and checks its geometry through the
 * style's sub-control rectangles. The last test checks the colour of a real note editor's scroll
 * bar.
 */
#include <QApplication>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

#include "support/note_fixture.h"
#include "widgets/slim_scroll_bar.h"
#include "widgets/sticky_note.h"

// A note's scroll bar: thin, without arrows, its handle where the value says, usable with the
// pointer, and drawn in the note's text colour.
class TestSlimScrollBar : public QObject {
    Q_OBJECT

    static constexpr int LENGTH = 200;
    static constexpr int PAGE = 20;
    static constexpr int MAXIMUM = 100;

    std::unique_ptr<QScrollBar> _bar;

    // Fills the slider option from the bar's own range, position, value and page step, so the
    // style returns the same rectangles the bar uses for drawing and for pointer hits.
    static QRect part(const QScrollBar& bar, QStyle::SubControl control) {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = bar.orientation();
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.pageStep = bar.pageStep();
        option.upsideDown = false;
        return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, control, &bar);
    }

private Q_SLOTS:
    void init() {
        // A new bar is made for each test and destroyed in cleanup, so a value set by one test
        // never reaches the next.
        _bar = std::make_unique<QScrollBar>(Qt::Vertical);
        make_slim(_bar.get());
        _bar->setRange(0, MAXIMUM);
        _bar->setPageStep(PAGE);
        _bar->resize(_bar->sizeHint().width(), LENGTH);
        _bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(_bar.get()));
    }
    void cleanup() { _bar.reset(); }

    void is_thin_and_has_no_arrows() {
        // Empty arrow rectangles leave the whole 200 pixels to the track, which the handle lengths
        // below rely on.
        QCOMPARE(_bar->sizeHint().width(), 8);
        QVERIFY(part(*_bar, QStyle::SC_ScrollBarAddLine).isEmpty());
        QVERIFY(part(*_bar, QStyle::SC_ScrollBarSubLine).isEmpty());
        // The handle is as long as the page is of the whole: 20 of 120 over 200 pixels.
        QCOMPARE(part(*_bar, QStyle::SC_ScrollBarSlider).height(),
                 PAGE * LENGTH / (MAXIMUM + PAGE));
    }

    void handle_follows_the_value_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        // With integer division the handle is 4000 / 120 = 33 pixels long; at value 50 it spans 83
        // to 116, and at 100 it spans 167 to 200.
        const int handle = PAGE * LENGTH / (MAXIMUM + PAGE);
        QTest::newRow("first") << 0 << 0 << handle;
        QTest::newRow("middle") << MAXIMUM / 2 << (LENGTH - handle) / 2 << (LENGTH + handle) / 2;
        QTest::newRow("last") << MAXIMUM << LENGTH - handle << LENGTH;
    }
    void handle_follows_the_value() {
        QFETCH(int, value);
        QFETCH(int, top);
        QFETCH(int, bottom);
        _bar->setValue(value);
        const QRect handle = part(*_bar, QStyle::SC_ScrollBarSlider);
        // One pixel of slack covers rounding in the style's arithmetic; the bottom is compared as
        // bottom() + 1 because a QRect's bottom is the last pixel row inside it.
        QVERIFY2(qAbs(handle.top() - top) <= 1, qPrintable(QString::number(handle.top())));
        QVERIFY2(qAbs(handle.bottom() + 1 - bottom) <= 1,
                 qPrintable(QString::number(handle.bottom())));
    }

    void pointer_pages_and_drags() {
        // A click at y 195, below the handle at the top, pages down by one page step to 20; a
        // second click pages again, to 40.
        QTest::mouseClick(_bar.get(), Qt::LeftButton, {}, QPoint(4, LENGTH - 5));
        QCOMPARE(_bar->value(), PAGE);
        QTest::mouseClick(_bar.get(), Qt::LeftButton, {}, QPoint(4, LENGTH - 5));
        QCOMPARE(_bar->value(), 2 * PAGE);
        const QPoint grip = part(*_bar, QStyle::SC_ScrollBarSlider).center();
        // Dragging the handle's centre 50 pixels past the bar's end clamps the value at the
        // maximum.
        QTest::mousePress(_bar.get(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(_bar.get(), QPoint(4, LENGTH + 50));
        QTest::mouseRelease(_bar.get(), Qt::LeftButton, {}, QPoint(4, LENGTH + 50));
        QCOMPARE(_bar->value(), MAXIMUM);
    }

    void note_draws_its_handle_in_its_text_colour() {
        NoteFixture fixture;
        QString long_text;
        for (int line = 0; line < 60; ++line)
            long_text += QStringLiteral("<p>Строка %1</p>").arg(line);
        // Sixty paragraphs overflow the note, so its editor shows a vertical scroll bar;
        // QTRY_VERIFY waits until it appears.
        StickyNote note(fixture.stored({{"content", long_text}, {"text_color", "#c00000"}}),
                        *fixture.database, &fixture.settings);
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        QScrollBar* bar = note.editor()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QImage drawn(bar->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        // Without DrawWindowBackground, only what the bar paints itself lands on the white fill.
        bar->render(&drawn, {}, {}, QWidget::DrawChildren);
        const QColor handle = drawn.pixelColor(part(*bar, QStyle::SC_ScrollBarSlider).center());
        // The text colour, faint, over white.
        const auto faint = [](int channel) { return (channel * 70 + 255 * (255 - 70)) / 255; };
        // faint blends a channel at 70 of 255 over white: 0xc0 gives (192·70 + 255·185) / 255 =
        // 237 and 0 gives 185, so the handle should be near (237, 185, 185), with green equal to
        // blue. The last check samples two pixels above the bottom, well below the handle at value
        // 0.
        const QColor expected(faint(0xc0), faint(0), faint(0));
        QVERIFY2(qAbs(handle.red() - expected.red()) <= 2 &&
                     qAbs(handle.green() - expected.green()) <= 2 &&
                     handle.green() == handle.blue(),
                 qPrintable(handle.name() + " != " + expected.name()));
        // The track shows what lies under it.
        QCOMPARE(drawn.pixelColor(bar->width() / 2, bar->height() - 2), QColor(Qt::white));
    }
};

QTEST_MAIN(TestSlimScrollBar)
#include "test_slim_scroll_bar.moc"
