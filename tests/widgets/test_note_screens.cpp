/*
 * Tests how notes are placed on an offscreen desktop of two 800×600 screens side by side, whose
 * layout a test can change at run time through change_offscreen_screens. Single StickyNote windows
 * check placement on show and on reveal. NoteManager checks that notes are moved back when a
 * screen is removed or shrinks and returned when it reappears, with the positions written to the
 * database. main sets up the screen file before creating QApplication, which is why the test has
 * its own main.
 */
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "app/note_manager.h"
#include "support/note_fixture.h"
#include "support/offscreen_screens.h"
#include "widgets/sticky_note.h"

namespace {
const QRect LEFT_SCREEN(0, 0, 800, 600);
const QRect RIGHT_SCREEN(800, 0, 800, 600);

QJsonArray both_screens() {
    return {offscreen_screen("left", LEFT_SCREEN), offscreen_screen("right", RIGHT_SCREEN)};
}
}  // namespace

class TestNoteScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<NoteFixture> _fixture;

private Q_SLOTS:
    void init() {
        // Every test starts from both screens, since several tests remove or shrink one.
        QVERIFY(change_offscreen_screens(both_screens()));
        _fixture = std::make_unique<NoteFixture>();
    }
    void cleanup() { _fixture.reset(); }

    void a_note_on_the_second_screen_stays_there() {
        StickyNote window(_fixture->stored({{"x", 1000}, {"y", 100}}), *_fixture->database,
                          &_fixture->settings);
        // The write count is taken before show: a note lying wholly on the right screen must
        // appear where it was stored, without any database write.
        const quint64 writes = _fixture->database->write_count();
        window.show();
        QCOMPARE(window.pos(), QPoint(1000, 100));
        QCOMPARE(_fixture->database->write_count(), writes);
    }

    void a_note_between_screens_goes_to_the_screen_of_its_centre() {
        // 700 + 380 / 2 = 890 lies on the right screen; only 100 pixels lie on the left one,
        // but its top is above both work areas.
        StickyNote window(_fixture->stored({{"x", 700}, {"y", -50}}), *_fixture->database,
                          &_fixture->settings);
        window.show();
        // x is pulled to the right screen's left edge, 800, and y from -50 to that screen's top,
        // 0.
        QCOMPARE(window.pos(), QPoint(800, 0));
    }

    // Chosen in the search, a shown note that hangs almost wholly off the screens comes back.
    void revealing_a_shown_note_brings_it_onto_a_screen() {
        StickyNote window(_fixture->stored({{"x", 300}, {"y", 100}}), *_fixture->database,
                          &_fixture->settings);
        window.show();
        // Where a drag left it: 40 pixels of its top show at the bottom of the left screen.
        window.begin_move(window.pos());
        window.move_to(QPoint(300, 560));
        window.finish_move();
        // reveal must put the whole window inside the left screen and store the new position.
        window.reveal();
        QVERIFY(LEFT_SCREEN.contains(window.geometry()));
        const Note stored = *_fixture->database->get_note(*window.record().id);
        QCOMPARE(QPoint(stored.x, stored.y), window.pos());
    }

    void a_removed_monitor_brings_its_notes_back() {
        NoteManager manager(*_fixture->database, nullptr, &_fixture->settings);
        _fixture->database->create_note(note_with({{"x", 1000}, {"y", 200}}));
        manager.load_all();
        StickyNote* window = manager.windows().list().front();
        QCOMPARE(window->pos(), QPoint(1000, 200));
        QVERIFY(change_offscreen_screens({offscreen_screen("left", LEFT_SCREEN)}));
        // The move may come after the screen change, hence QTRY. 420 is 800 minus the 380-pixel
        // width, which puts the note flush with the left screen's right edge; y is kept.
        QTRY_COMPARE(window->pos(), QPoint(420, 200));
        const Note stored = *_fixture->database->get_note(*window->record().id);
        QCOMPARE(QPoint(stored.x, stored.y), QPoint(420, 200));
    }

    void a_note_returns_to_its_place_when_its_monitor_comes_back() {
        NoteManager manager(*_fixture->database, nullptr, &_fixture->settings);
        _fixture->database->create_note(note_with({{"x", 1000}, {"y", 200}}));
        _fixture->database->create_note(note_with({{"x", 1200}, {"y", 150}}));
        manager.load_all();
        StickyNote* stays = manager.windows().list().front();
        StickyNote* moved = manager.windows().list().back();
        QVERIFY(change_offscreen_screens({offscreen_screen("left", LEFT_SCREEN)}));
        // Both notes were on the right screen, and both are moved onto the left one.
        QTRY_COMPARE(stays->pos(), QPoint(420, 200));
        // The user moves one of them while the monitor is away: that one stays where put.
        moved->begin_move(moved->pos());
        moved->move_to(QPoint(100, 100));
        moved->finish_move();
        const QPoint placed_by_user = moved->pos();

        QVERIFY(change_offscreen_screens(both_screens()));
        // The untouched note returns to its stored place, in the database as well, while the one
        // the user moved stays put.
        QTRY_COMPARE(stays->pos(), QPoint(1000, 200));
        const Note stored = *_fixture->database->get_note(*stays->record().id);
        QCOMPARE(QPoint(stored.x, stored.y), QPoint(1000, 200));
        QCOMPARE(moved->pos(), placed_by_user);
    }

    void a_note_spanning_both_monitors_keeps_its_size() {
        // Wider and taller than either work area, but not than both together.
        StickyNote window(
            _fixture->stored({{"x", 100}, {"y", 0}, {"width", 1200}, {"height", 600}}),
            *_fixture->database, &_fixture->settings);
        const quint64 writes = _fixture->database->write_count();
        window.show();
        // 1200×600 exceeds either screen but fits their joint 1600×600, so both the size and the
        // database stay as they were.
        QCOMPARE(window.size(), QSize(1200, 600));
        QCOMPARE(_fixture->database->write_count(), writes);
        // Larger than every arrangement of the screens: brought down to what they cover.
        StickyNote huge(_fixture->stored({{"x", 0}, {"y", 0}, {"width", 5000}, {"height", 4000}}),
                        *_fixture->database, &_fixture->settings);
        huge.show();
        // The size is clamped to 1600×600, the extent of both screens together.
        QCOMPARE(huge.size(), QSize(1600, 600));
    }

    void a_shrunken_work_area_brings_its_notes_back() {
        NoteManager manager(*_fixture->database, nullptr, &_fixture->settings);
        _fixture->database->create_note(note_with({{"x", 450}, {"y", 250}}));
        manager.load_all();
        StickyNote* window = manager.windows().list().front();
        QVERIFY(change_offscreen_screens({offscreen_screen("left", QRect(0, 0, 500, 400)),
                                          offscreen_screen("right", RIGHT_SCREEN)}));
        // Only the left screen shrinks, to 500×400. The new x of 120 is 500 minus 380, and
        // together with y 100 it brings the note's right and bottom edges to 500 and 400.
        QTRY_COMPARE(window->pos(), QPoint(120, 100));
    }
};

int main(int argc, char* argv[]) {
    QTemporaryDir folder;
    // The screen file goes in the temporary folder before QApplication starts; the folder is
    // declared first, so it outlives the application.
    use_offscreen_screens(folder.filePath("screens.json"), both_screens());
    QApplication app(argc, argv);
    TestNoteScreens test;
    // qExec runs the test slots, calling init before each one and cleanup after it.
    return QTest::qExec(&test, argc, argv);
}
#include "test_note_screens.moc"
