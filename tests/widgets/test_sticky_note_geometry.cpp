/*
 * Checks a sticky note's window geometry: edge hit-testing and cursors, cursor shapes over the
 * header and scroll bars, resizing, dragging by the header, and where a note lands when shown.
 * Each test builds its own note from stored fields through `window_at`, on a fresh fixture whose
 * database counts writes. Most tests drive the note through its own calls rather than through
 * mouse events. Moves and resizes follow a begin / apply or move_to / finish order, and a write to
 * the database is expected only from a finish that follows a begin. For shown position, the write
 * count tells whether the note had to be moved onto the screen.
 */
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

#include "support/named_child.h"
#include "support/note_fixture.h"
#include "widgets/sticky_note.h"

using namespace note_edges;

class TestStickyNoteGeometry : public QObject {
    Q_OBJECT

    std::unique_ptr<NoteFixture> _fixture;
    // Each test's fixture, created in init and destroyed in cleanup.
    NoteFixture& fixture() { return *_fixture; }

    // Builds a note from a record stored with the given fields; unnamed fields take the fixture's
    // defaults.
    std::unique_ptr<StickyNote> window_at(const QVariantMap& fields) {
        return std::make_unique<StickyNote>(fixture().stored(fields), *fixture().database,
                                            &fixture().settings);
    }

private Q_SLOTS:
    void init() { _fixture = std::make_unique<NoteFixture>(); }
    void cleanup() { _fixture.reset(); }

    void edges_and_cursors_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("dirs");
        QTest::addColumn<int>("cursor");
        // The expected cursor for points inside the note. It matches what the test body
        // substitutes when cursor_for_dirs returns no shape.
        const int none = -1;
        QTest::newRow("top-left corner")
            << QPoint(5, 5) << (NORTH | WEST) << int(Qt::SizeFDiagCursor);
        QTest::newRow("right edge") << QPoint(370, 150) << EAST << int(Qt::SizeHorCursor);
        // On a 380 × 300 note the left band spans x 0 to 10 and the top band y 0 to 10, so x = 10
        // is still an edge and x = 11 is not.
        QTest::newRow("just inside the left band")
            << QPoint(10, 150) << WEST << int(Qt::SizeHorCursor);
        // 0 directions means the point is inside the note, not on any edge.
        QTest::newRow("inside") << QPoint(11, 150) << 0 << none;
        QTest::newRow("bottom-left")
            << QPoint(0, 290) << (SOUTH | WEST) << int(Qt::SizeBDiagCursor);
        QTest::newRow("top-right") << QPoint(379, 0) << (NORTH | EAST) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-right")
            << QPoint(379, 299) << (SOUTH | EAST) << int(Qt::SizeFDiagCursor);
        QTest::newRow("top") << QPoint(150, 10) << NORTH << int(Qt::SizeVerCursor);
        // The bottom band is rows 290 to 299, so row 289 is inside, as is x 370 to 379 for the
        // right edge.
        QTest::newRow("above the bottom band") << QPoint(150, 289) << 0 << none;
    }

    void edges_and_cursors() {
        QFETCH(QPoint, point);
        QFETCH(int, dirs);
        QFETCH(int, cursor);
        QCOMPARE(hit_test_dirs(point, 380, 300), dirs);
        // Diagonal cursors: north-west and south-east take SizeFDiagCursor, north-east and
        // south-west take SizeBDiagCursor.
        const auto shape = cursor_for_dirs(dirs);
        QCOMPARE(shape ? int(*shape) : -1, cursor);
    }

    // The header and the editor's scroll bar show the arrow whatever cursor an edge band or
    // the editor last gave the note.
    void header_and_scroll_bar_keep_the_arrow_data() {
        QTest::addColumn<bool>("over_editor");
        QTest::addColumn<int>("note_cursor");
        QTest::newRow("after a resize band") << false << int(Qt::SizeHorCursor);
        QTest::newRow("after the editor") << true << int(Qt::IBeamCursor);
    }
    void header_and_scroll_bar_keep_the_arrow() {
        QFETCH(bool, over_editor);
        QFETCH(int, note_cursor);
        // A note with stored x and y of 100, shown and waited for so that mouse moves reach it.
        auto window = window_at({{"x", 100}, {"y", 100}});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        if (over_editor) {
            QTest::mouseMove(window->editor()->viewport(), QPoint(20, 20));
        } else {
            QTest::mouseMove(window.get(), QPoint(5, 150));
        }

        // The note's own cursor is the one the band or the editor set, as the data row expects.
        QCOMPARE(int(window->cursor().shape()), note_cursor);
        QCOMPARE(named_child<QWidget>(*window, "header")->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(window->editor()->verticalScrollBar()->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(window->editor()->horizontalScrollBar()->cursor().shape(), Qt::ArrowCursor);
    }

    void resizing_keeps_the_opposite_edge_data() {
        QTest::addColumn<int>("dirs");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QRect>("expected");
        // The note starts at 100, 100 and is 380 × 300. Dragging the left edge 250 px right would
        // leave it 130 wide; it stops at 180, and x = 480 − 180 = 300 keeps the right edge at 480.
        QTest::newRow("left edge past the minimum")
            << WEST << QPoint(250, 0) << QRect(300, 100, 180, 300);
        // Shrinking from the bottom-right grip by 300 px each way stops at the 180 × 120 minimum
        // while the top-left corner stays at 100, 100.
        QTest::newRow("grip to the minimum")
            << (SOUTH | EAST) << QPoint(-300, -300) << QRect(100, 100, 180, 120);
        QTest::newRow("top edge down") << NORTH << QPoint(0, 50) << QRect(100, 150, 380, 250);
        // A 290 px drag would leave the note 10 tall. It stops at 120, and y = 400 − 120 = 280
        // keeps the bottom edge at 400.
        QTest::newRow("top edge past the minimum")
            << NORTH << QPoint(0, 290) << QRect(100, 280, 380, 120);
    }

    void resizing_keeps_the_opposite_edge() {
        QFETCH(int, dirs);
        QFETCH(QPoint, drag);
        QFETCH(QRect, expected);
        auto window = window_at({{"x", 100}, {"y", 100}});
        window->show();
        const QPoint start(500, 500);
        // The note's position has no bearing on `start`; the resize is driven only by how far
        // later points lie from it.
        window->begin_resize(start, dirs);
        // Passes the halfway point first; the expected rectangle depends only on the final point.
        window->apply_resize(start + drag / 2);
        window->apply_resize(start + drag);
        QCOMPARE(window->geometry(), expected);
        const quint64 writes = fixture().database->write_count();
        // Finishing writes exactly once, and the stored rectangle matches the window.
        QVERIFY(window->finish_resize());
        QCOMPARE(fixture().database->write_count(), writes + 1);
        const Note stored = *fixture().database->get_note(*window->record().id);
        QCOMPARE(QRect(stored.x, stored.y, stored.width, stored.height), expected);
        // A second finish without a new begin returns false.
        QVERIFY(!window->finish_resize());
    }

    void pressing_a_band_starts_a_resize_and_the_inside_does_not() {
        auto window = window_at({{"x", 100}, {"y", 100}});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(window->resizing());
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!window->resizing());
        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(11, 150));
        QVERIFY(!window->resizing());
        QTest::mousePress(window->editor()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!window->resizing());
    }

    void dragging_the_header_moves_and_writes_the_position() {
        auto window = window_at({{"x", 100}, {"y", 100}});
        window->show();
        const quint64 writes = fixture().database->write_count();
        // Finishing a move that never began returns false and writes nothing.
        QVERIFY(!window->finish_move());
        QCOMPARE(fixture().database->write_count(), writes);
        window->begin_move(QPoint(150, 110));
        window->move_to(QPoint(200, 150));
        // The pointer moved by (50, 40) from the begin point, so the note moves from 100, 100 to
        // 150, 140.
        QCOMPARE(window->pos(), QPoint(150, 140));
        QVERIFY(window->finish_move());
        QCOMPARE(fixture().database->write_count(), writes + 1);
        const Note stored = *fixture().database->get_note(*window->record().id);
        QCOMPARE(QPoint(stored.x, stored.y), QPoint(150, 140));
    }

    // A move while the save pause runs writes the text the window shows, never the older one it
    // opened with over what another program wrote meanwhile.
    void a_move_writes_the_text_typed_before_it() {
        auto window = window_at({{"content", "old"}});
        window->show();
        // An hour-long save pause keeps the typed text unsaved while the move runs.
        window->set_save_delay(3600 * 1000);
        window->editor()->setPlainText("typed");
        // Another writer replaces the stored content, so the stored record now differs from the
        // window's text.
        Note outside = *fixture().database->get_note(*window->record().id);
        outside.content = "written elsewhere";
        fixture().database->save_note(outside);
        // Begins and ends a 30, 30 drag from the note's own position; the move is expected to
        // write.
        window->begin_move(window->pos());
        window->move_to(window->pos() + QPoint(30, 30));
        QVERIFY(window->finish_move());
        // The move's write also clears the unsaved state and stores the text the window shows.
        QVERIFY(!window->unsaved());
        QVERIFY(fixture().database->get_note(*window->record().id)->content.contains("typed"));
    }

    void showing_puts_the_note_on_the_screen_data() {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QRect>("shown");
        // `written` says whether showing had to change the stored geometry, which takes exactly
        // one database write.
        QTest::addColumn<bool>("written");
        // The offscreen screen's work area is 0, 0, 800 × 800.
        QTest::newRow("only 40 pixels visible")
            << QVariantMap{{"x", 760}, {"y", 200}} << QRect(420, 200, 380, 300) << true;
        // A note 20 px above the work area is pushed down to y 0 and written.
        QTest::newRow("top above the work area")
            << QVariantMap{{"x", 100}, {"y", -20}} << QRect(100, 0, 380, 300) << true;
        // Stored at 100 px wide, the note is shown 380 wide, yet nothing is written, so the record
        // keeps its width.
        QTest::newRow("narrower than the minimum")
            << QVariantMap{{"x", 100}, {"y", 100}, {"width", 100}} << QRect(100, 100, 380, 300)
            << false;
        // A stored height of 80 is shown as 300 tall. Rows 700 to 799 are 100 on screen, which is
        // enough to stay put without a write.
        QTest::newRow("low note, 100 of 300 rows inside")
            << QVariantMap{{"x", 100}, {"y", 700}, {"height", 80}} << QRect(100, 700, 380, 300)
            << false;
        // At y 701 only 99 rows are inside, so the note is lifted to 800 − 300 = 500 and written.
        QTest::newRow("low note, 99 rows inside")
            << QVariantMap{{"x", 100}, {"y", 701}, {"height", 80}} << QRect(100, 500, 380, 300)
            << true;
        // A note larger than every screen is cut to the whole 800 × 800 work area.
        QTest::newRow("larger than every screen")
            << QVariantMap{{"x", 0}, {"y", 0}, {"width", 50000}, {"height", 50000}}
            << QRect(0, 0, 800, 800) << true;
        // A 1 × 1 note far to the right and above is shown 380 × 300 against the top-right corner:
        // 800 − 380 = 420, y 0.
        QTest::newRow("tiny and far away")
            << QVariantMap{{"x", 90000}, {"y", -5000}, {"width", 1}, {"height", 1}}
            << QRect(420, 0, 380, 300) << true;
        // Far to the left and below ends against the bottom-left corner: x 0, y 800 − 300 = 500.
        QTest::newRow("far away") << QVariantMap{{"x", -90000}, {"y", 90000}}
                                  << QRect(0, 500, 380, 300) << true;
    }

    void showing_puts_the_note_on_the_screen() {
        QFETCH(QVariantMap, fields);
        QFETCH(QRect, shown);
        QFETCH(bool, written);
        auto window = window_at(fields);
        const quint64 writes = fixture().database->write_count();
        window->show();
        QCOMPARE(window->geometry(), shown);
        QCOMPARE(fixture().database->write_count(), writes + (written ? 1 : 0));
        if (written) {
            const Note stored = *fixture().database->get_note(*window->record().id);
            QCOMPARE(QRect(stored.x, stored.y, stored.width, stored.height), shown);
        }
    }

    void absurd_records_open_a_usable_window() {
        auto window = window_at({{"opacity", 7.0},
                                 {"background_color", "no colour"},
                                 {"content", "just < text & not html"},
                                 {"x", 50},
                                 {"y", 50}});
        window->show();
        // An opacity of 7 is shown as fully opaque.
        QCOMPARE(window->windowOpacity(), 1.0);
        // An unreadable background colour falls back to the default body colour, sampled well
        // inside the note.
        QCOMPARE(window->grab().toImage().pixelColor(200, 250).name(), QString("#fff4a8"));
        // Content that is not HTML is still shown as text.
        QVERIFY(window->editor()->toPlainText().contains("just"));
    }
};

QTEST_MAIN(TestStickyNoteGeometry)
#include "test_sticky_note_geometry.moc"
