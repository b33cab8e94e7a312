/*
 * Drives the note manager and its placement helpers against a fresh fixture store for each test.
 * The pure helpers (cascade placement, overlap, Russian plural forms and the count label) are
 * checked on tables of worked cases. The other tests build notes through the fixture's database,
 * call the manager's load, show, hide, create, delete and import entry points, and read back the
 * window list, visibility, signal counts and stored rows. Batched loading is watched through
 * QSignalSpy on notes_opened and QTRY waits that spin the event loop. Several tests open a second
 * SQLite connection to the same file to act as another program writing underneath the manager.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QSignalSpy>
#include <QtTest>

#include "app/note_manager.h"
#include "services/placement.h"
#include "support/log_capture.h"
#include "support/note_fixture.h"
#include "widgets/sticky_note.h"

namespace {
// Screen area for the placement cases. With a 380×300 note it leaves 1540 pixels of room in x and
// 780 in y for the cascade to wrap within.
const QRect FULL_HD(0, 0, 1920, 1080);
}

class TestNoteManager : public QObject {
    Q_OBJECT

    std::unique_ptr<NoteFixture> _fixture;
    // Built on references to the fixture's database and settings, so it must be destroyed before
    // the fixture.
    std::unique_ptr<NoteManager> _manager;

    NoteManager& manager() { return *_manager; }
    // Ids of the shown windows, in the manager's list order. Tests compare it with ids() to assert
    // that every window is shown, and that comparison depends on the order too.
    QList<qint64> visible() {
        QList<qint64> shown;
        for (StickyNote* window : manager().windows().list()) {
            if (window->isVisible()) shown << *window->record().id;
        }
        return shown;
    }
    // Ids of every window, shown or not, in list order. Its size is the number of opened windows,
    // which can be fewer than the stored notes once a limit applies.
    QList<qint64> ids() {
        QList<qint64> all;
        for (StickyNote* window : manager().windows().list()) all << *window->record().id;
        return all;
    }
    // Stores `count` notes side by side.
    void store(int count) {
        // Because % binds tighter than +, x is 10 + (index·200 mod 1600). Notes 0 to 7 sit at 10,
        // 210, … 1410, and note 8 starts again at 10.
        for (int index = 0; index < count; ++index) {
            _fixture->database->create_note(
                note_with({{"x", 10 + index * 200 % 1600}, {"y", 10}, {"width", 190}}));
        }
    }
    // Opens `count` stored notes side by side, all shown.
    void load(int count) {
        store(count);
        manager().load_all();
    }
    // More notes than one batch opens: the rest open on later turns of the event loop.
    static constexpr int MANY = static_cast<int>(NoteManager::LOAD_BATCH) * 2 + 5;

private Q_SLOTS:
    void init() {
        // A new fixture for each test, so stored ids start again at 1, which the tests that name
        // literal ids depend on.
        _fixture = std::make_unique<NoteFixture>();
        _manager = std::make_unique<NoteManager>(*_fixture->database, nullptr, &_fixture->settings);
    }
    void cleanup() {
        // The manager goes first: it was built on the fixture's database and settings, and
        // destroying the fixture first would leave it holding dangling references.
        _manager.reset();
        _fixture.reset();
    }

    // The expected points fit a diagonal step of 28 from (120, 120). After one note, the first
    // clear candidate is 120+28·11 = 428, because 400 still overlaps rows 120–419. After two notes
    // it is 120+28·22 = 736, the first y past 728.
    void cascade_data() {
        QTest::addColumn<QList<QRect>>("occupied");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        const QSize note(380, 300);
        QTest::newRow("first place") << QList<QRect>() << note << FULL_HD << QPoint(120, 120);
        QTest::newRow("after one")
            << QList<QRect>{{120, 120, 380, 300}} << note << FULL_HD << QPoint(428, 428);
        QTest::newRow("after two") << QList<QRect>{{120, 120, 380, 300}, {428, 428, 380, 300}}
                                   << note << FULL_HD << QPoint(736, 736);
        // With the whole area taken nothing fits, and the result is the same point the wrap test
        // gets as its 60th candidate.
        QTest::newRow("full area") << QList<QRect>{FULL_HD} << note << FULL_HD << QPoint(232, 212);
        // A note larger than the area cannot fit anywhere and lands on the area's top-left corner.
        QTest::newRow("oversized note")
            << QList<QRect>{{0, 0, 10, 10}} << QSize(3000, 2000) << FULL_HD << QPoint(0, 0);
        // On the right-hand screen the start x of 120 lies left of the area, so the result's x is
        // the area's left edge, 1920, while y stays 120.
        QTest::newRow("second screen")
            << QList<QRect>() << note << QRect(1920, 0, 1920, 1080) << QPoint(1920, 120);
    }

    void cascade() {
        QFETCH(QList<QRect>, occupied);
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        // QTEST compares the call's result with the row's "expected" column.
        QTEST(cascade_position(occupied, size.width(), size.height(), area), "expected");
    }

    void cascade_wraps_each_coordinate_on_its_own() {
        QList<QRect> occupied;
        QList<QPoint> candidates;
        // Every candidate taken in turn: the 25th has wrapped in y, the 52nd in x.
        for (int index = 0; index < 60; ++index) {
            // Candidate i is (120+28·i), wrapped separately in each coordinate modulo the room
            // left. Index 24 gives 792, which is 12 past 780 in y but still within 1540 in x.
            // Index 51 gives 1548, which is 8 past 1540 in x and 1548 mod 780 = 768 in y.
            const QPoint place =
                cascade_position(occupied, 380, 300, FULL_HD, QPoint(120, 120), 28, index + 1);
            candidates << place;
            // After the first call, every later call sees the whole area taken, so each returns
            // its last candidate rather than a free one.
            occupied = {FULL_HD};
        }
        QCOMPARE(candidates[24], QPoint(792, 12));
        QCOMPARE(candidates[51], QPoint(8, 768));
        // Index 59 gives 1772, which wraps to 232 in x and to 1772−2·780 = 212 in y: the "full
        // area" row's answer.
        QCOMPARE(candidates[59], QPoint(232, 212));
    }

    void overlap_needs_a_shared_pixel() {
        // QRect(0, 0, 10, 10) covers pixels 0–9. A rect starting at 9 shares pixel (9, 9), while
        // one starting at 10 only touches the edge.
        QVERIFY(rects_overlap({0, 0, 10, 10}, {9, 9, 10, 10}));
        QVERIFY(!rects_overlap({0, 0, 10, 10}, {10, 0, 10, 10}));
        QVERIFY(!rects_overlap({0, 0, 10, 10}, {0, 10, 10, 10}));
    }

    void plural_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("word");
        // Numbers ending in 11–14 take the many form even though their last digit is 1, 2 or 4.
        for (int n : {0, 5, 11, 12, 14, 20, 111, 112}) QTest::addRow("%d", n) << n << "заметок";
        // -1 takes the one form, so the sign does not change the choice.
        for (int n : {1, 21, 101, -1}) QTest::addRow("%d", n) << n << "заметка";
        for (int n : {2, 4, 22, 104}) QTest::addRow("%d", n) << n << "заметки";
    }

    void plural() {
        QFETCH(int, count);
        QTEST(plural_notes(count), "word");
    }

    void count_label() { QCOMPARE(notes_count_label(3), QString("Pinvora — 3 заметки")); }

    void loading_opens_every_stored_note_and_signals_once() {
        QSignalSpy changed(&manager(), &NoteManager::notes_changed);
        manager().load_all();
        // Loading an empty store emits no notes_changed at all.
        QCOMPARE(changed.size(), 0);
        load(3);
        // Three notes opened in one batch emit the signal exactly once, not once per window.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(visible(), ids());
        QCOMPARE(ids().size(), 3);
        const QList<qint64> opened = ids();
        // The window list is kept in ascending id order.
        QVERIFY(std::is_sorted(opened.begin(), opened.end()));
    }

    void many_notes_open_batch_by_batch_through_the_event_loop() {
        store(MANY);
        QSignalSpy changed(&manager(), &NoteManager::notes_changed);
        QSignalSpy opened_all(&manager(), &NoteManager::notes_opened);
        // load_all returns the number of stored notes, all MANY of them, even though only the
        // first batch has windows when it returns.
        QCOMPARE(manager().load_all(), std::size_t(MANY));
        // The first batch is open at once, the rest wait for the event loop.
        QCOMPARE(manager().windows().size(), NoteManager::LOAD_BATCH);
        QVERIFY(opened_all.isEmpty());
        // QTRY_COMPARE spins the event loop until the later batches run and notes_opened fires
        // once at the end.
        QTRY_COMPARE(opened_all.size(), 1);
        const QList<qint64> opened = ids();
        QCOMPARE(opened.size(), MANY);
        QCOMPARE(visible(), opened);
        QVERIFY(std::is_sorted(opened.begin(), opened.end()));
        // MANY splits into two full batches plus five, and the three notifications match those
        // three batches.
        QCOMPARE(changed.size(), 3);
    }

    void beyond_the_limit_only_the_newest_notes_get_windows() {
        store(MANY);
        // Five windows at most: with ids 1 to MANY, the newest five are MANY−4 … MANY.
        manager().set_opened_at_once_limit(5);
        QSignalSpy opened_all(&manager(), &NoteManager::notes_opened);
        QCOMPARE(manager().load_all(), std::size_t(MANY));
        const QList<qint64> newest{MANY - 4, MANY - 3, MANY - 2, MANY - 1, MANY};
        // The newest are on the screen with the first batch; the older ones get no window,
        // yet they count, and a search opens one.
        QCOMPARE(visible(), newest);
        QCOMPARE(opened_all.size(), 1);
        QCOMPARE(ids(), newest);
        QCOMPARE(manager().stored_count(), std::size_t(MANY));
        // window_for opens a window on demand for an older note. stored_count is unchanged because
        // that note was already counted.
        QVERIFY(manager().window_for(1) != nullptr);
        QCOMPARE(manager().stored_count(), std::size_t(MANY));
        // With all windows shown, show_one keeps only the first in id order, here note 1.
        manager().show_one();
        QCOMPARE(visible(), QList<qint64>{1});
        // "Show all" shows every window and opens the newest of the rest while there is room.
        manager().set_opened_at_once_limit(8);
        opened_all.clear();
        // Six windows are open, so raising the limit to 8 leaves room for two. The newest waiting
        // notes, MANY−6 and MANY−5, open, and MANY−8 stored notes remain without a window, which
        // is the returned count.
        QCOMPARE(manager().show_all(), std::size_t(MANY - 8));
        QTRY_COMPARE(opened_all.size(), 1);
        QCOMPARE(ids(), QList<qint64>({1, MANY - 6, MANY - 5}) + newest);
        QCOMPARE(visible(), ids());
        QCOMPARE(manager().stored_count(), std::size_t(MANY));
        // At the limit it opens none, and brings back a hidden set without counting the rest.
        QCOMPARE(manager().show_all(), std::size_t(MANY - 8));
        QCOMPARE(ids().size(), 8);
        manager().hide_all();
        // Restoring the set hidden by hide_all returns 0 rather than the count of notes still
        // without a window.
        QCOMPARE(manager().show_all(), std::size_t(0));
        QCOMPARE(visible(), ids());
    }

    void notes_made_or_opened_while_loading_keep_the_id_order_and_open_once() {
        store(MANY);
        QSignalSpy opened_all(&manager(), &NoteManager::notes_opened);
        manager().load_all();
        const qint64 last_stored = MANY;
        // A search opens a note that is still waiting, and the user makes a new one.
        QVERIFY(manager().window_for(last_stored) != nullptr);
        StickyNote* created = manager().create_note();
        QTRY_COMPARE(opened_all.size(), 1);
        const QList<qint64> opened = ids();
        QCOMPARE(opened.size(), MANY + 1);
        QVERIFY(std::is_sorted(opened.begin(), opened.end()));
        // The new note has the highest id, so it stays last after the batches merge in.
        QCOMPARE(manager().windows().list().back(), created);
    }

    void hiding_while_loading_keeps_the_rest_hidden_until_show_all() {
        store(MANY);
        QSignalSpy opened_all(&manager(), &NoteManager::notes_opened);
        manager().load_all();
        // hide_all runs before the batches finish, so windows opened later must come up hidden.
        manager().hide_all();
        QTRY_COMPARE(opened_all.size(), 1);
        QVERIFY(visible().isEmpty());
        // show_all then shows every window, including those opened after the hide.
        manager().show_all();
        QCOMPARE(visible(), ids());
        QCOMPARE(ids().size(), MANY);
    }

    void closing_while_loading_opens_no_more_windows() {
        store(MANY);
        manager().load_all();
        // close_all during loading cancels the batches that were still waiting.
        manager().close_all();
        // Nothing waits for a window any more.
        QCOMPARE(manager().stored_count(), NoteManager::LOAD_BATCH);
        // Gives the event loop time in which a pending batch would have run; the window count must
        // still be one batch.
        QTest::qWait(50);
        QCOMPARE(manager().windows().size(), NoteManager::LOAD_BATCH);
        QVERIFY(visible().isEmpty());
    }

    void new_notes_use_the_new_note_settings_at_a_free_place() {
        // These defaults set the colors, font size and size of created notes; the position comes
        // from the cascade instead.
        _fixture->settings.set_note_defaults({.background_color = "#a8e6cf",
                                              .text_color = DEFAULT_TEXT_COLOR,
                                              .font_size = 30,
                                              .width = 200,
                                              .height = 160});
        QSignalSpy changed(&manager(), &NoteManager::notes_changed);
        StickyNote* first = manager().create_note();
        QCOMPARE(changed.size(), 1);
        QVERIFY(first->isVisible());
        const Note stored = *_fixture->database->get_note(*first->record().id);
        QCOMPARE(stored.background_color, QString("#a8e6cf"));
        QCOMPARE(stored.font_size, 30);
        // An empty screen puts the first note at the cascade start, (120, 120).
        QCOMPARE(QRect(stored.x, stored.y, stored.width, stored.height), QRect(120, 120, 200, 160));
        // Bold and opacity are not part of the defaults and take their plain values.
        QCOMPARE(stored.bold, false);
        QCOMPARE(stored.opacity, 1.0);
        StickyNote* second = manager().create_note();
        // The first note covers rows 120–279, so the first clear diagonal candidate is 120+28·6 =
        // 288.
        QCOMPARE(second->pos(), QPoint(288, 288));
        // Hidden notes block no place.
        first->hide();
        second->hide();
        // With both notes hidden, no visible window takes a place, and the start point is free
        // again.
        QCOMPARE(manager().create_note()->pos(), QPoint(120, 120));
    }

    void show_one_walks_through_the_notes() {
        load(3);
        const QList<qint64> all = ids();
        manager().show_one();  // all three visible: the first stays
        QCOMPARE(visible(), QList<qint64>{all[0]});
        manager().windows().value(all[0])->hide();
        manager().windows().value(all[1])->show();
        // Only the middle note is shown, so show_one moves on to the note after it.
        manager().show_one();
        QCOMPARE(visible(), QList<qint64>{all[2]});
        // From the last note it wraps back to the first.
        manager().show_one();
        QCOMPARE(visible(), QList<qint64>{all[0]});
        manager().hide_all();
        // With nothing shown, it starts at the first note.
        manager().show_one();
        QCOMPARE(visible(), QList<qint64>{all[0]});
    }

    void show_one_toggles_a_single_note() {
        load(1);
        // A single shown note is hidden by show_one, and shown again by the next call.
        manager().show_one();
        QVERIFY(visible().isEmpty());
        manager().show_one();
        QCOMPARE(visible(), ids());
    }

    void hide_all_remembers_what_show_all_brings_back() {
        load(3);
        const QList<qint64> all = ids();
        // A note hidden before hide_all is not part of what it remembers, so show_all leaves it
        // hidden.
        manager().windows().value(all[1])->hide();
        manager().hide_all();
        QVERIFY(visible().isEmpty());
        manager().show_all();
        QCOMPARE(visible(), (QList<qint64>{all[0], all[2]}));
        // Nothing remembered any more: every note comes back.
        manager().hide_all();
        manager().show_all();
        manager().hide_all();
        // Both remembered windows are deleted, leaving nothing remembered. show_all then shows
        // every remaining window, including the one hidden by hand earlier.
        manager().delete_window(manager().windows().value(all[0]));
        manager().delete_window(manager().windows().value(all[2]));
        manager().show_all();
        QCOMPARE(visible(), QList<qint64>{all[1]});
    }

    // A note made while the others are hidden, hidden again with them: "show all" brings back
    // what both hid, not only the last.
    void two_hide_alls_are_both_undone_by_show_all() {
        load(2);
        manager().hide_all();
        manager().create_note();
        // This second hide_all catches only the note made in between; show_all must restore both
        // sets.
        manager().hide_all();
        QVERIFY(visible().isEmpty());
        manager().show_all();
        QCOMPARE(visible(), ids());
    }

    void show_all_without_hide_all_shows_everything() {
        load(2);
        // Without a preceding hide_all there is no remembered set, and show_all shows every
        // window.
        manager().windows().list().front()->hide();
        manager().show_all();
        QCOMPARE(visible(), ids());
    }

    void deleting_removes_row_then_window() {
        load(2);
        QSignalSpy changed(&manager(), &NoteManager::notes_changed);
        StickyNote* window = manager().windows().list().front();
        const qint64 id = *window->record().id;
        // The row is deleted before the window is removed, and one notes_changed covers both.
        manager().delete_window(window);
        QCOMPARE(changed.size(), 1);
        QVERIFY(manager().windows().value(id) == nullptr);
        QVERIFY(!_fixture->database->get_note(id).has_value());
    }

    void a_failed_delete_keeps_the_window() {
        load(1);
        StickyNote* window = manager().windows().list().front();
        QSignalSpy changed(&manager(), &NoteManager::notes_changed);
        // Closing the store makes the delete fail inside the manager.
        _fixture->database->close();
        // Collects log output from here on, so the failure message can be checked.
        LogCapture log;
        manager().delete_window(window);
        // A failed delete emits nothing and leaves the window registered and shown.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(manager().windows().value(*window->record().id), window);
        QVERIFY(window->isVisible());
        QVERIFY(log.contains("Failed to delete note id=" + QString::number(*window->record().id) +
                             " from database"));
    }

    void import_keeps_visible_places_and_finds_free_ones() {
        QSignalSpy changed(&manager(), &NoteManager::notes_changed);
        // Each pair holds a note and a flag. Notes flagged true keep a usable given place, and a
        // false flag gets a place from the cascade.
        const ImportOutcome outcome = manager().import_notes({
            {note_with({{"content", "placed"}, {"x", 420}, {"y", 500}}), true},
            {note_with({{"content", "no place"}}), false},
            {note_with({{"content", "off screen"}, {"x", 5000}, {"y", 100}}), true},
            {note_with({{"content", "mostly above"}, {"x", 100}, {"y", -10}}), true},
        });
        QCOMPARE(outcome.stored, std::size_t(4));
        QCOMPARE(outcome.without_window, std::size_t(0));
        // An import may emit notes_changed more than once, so the test only requires at least one.
        QVERIFY(changed.size() >= 1);
        QCOMPARE(visible(), (QList<qint64>{1, 2, 3, 4}));
        const auto& created = manager().windows().list();
        QCOMPARE(created[0]->pos(), QPoint(420, 500));
        // The note without a place gets the cascade start, (120, 120).
        QCOMPARE(created[1]->pos(), QPoint(120, 120));
        // An x of 5000 lies off the screen and is pulled back inside it.
        QVERIFY(created[2]->x() < 800);
        // A note starting above the top edge is moved down to y ≥ 0.
        QVERIFY(created[3]->y() >= 0);
    }

    // Imported notes open as stored ones do at the start: in batches, the newest first, within
    // the windows' limit; the rest are stored, placed clear of what is on the screen, and wait
    // for "show all" or the search.
    void an_import_opens_windows_within_the_limit() {
        manager().create_note();
        // Note 1 already has a window, so a limit of 3 leaves room for two of the four imported
        // notes, ids 2 to 5.
        manager().set_opened_at_once_limit(3);
        LogCapture log;
        QSignalSpy opened_all(&manager(), &NoteManager::notes_opened);
        const ImportOutcome outcome =
            manager().import_notes({{note_with({{"content", "a"}}), false},
                                    {note_with({{"content", "b"}, {"x", 300}, {"y", 200}}), true},
                                    {note_with({{"content", "c"}}), false},
                                    {note_with({{"content", "d"}}), false}});
        QCOMPARE(outcome.stored, std::size_t(4));
        // The two that open are the newest, 4 and 5. Notes 2 and 3 are stored without a window.
        QCOMPARE(outcome.without_window, std::size_t(2));
        QTRY_COMPARE(opened_all.size(), 1);
        QCOMPARE(visible(), (QList<qint64>{1, 4, 5}));
        QCOMPARE(manager().stored_count(), std::size_t(5));
        QVERIFY(log.contains("Imported 4 notes"));
        const auto notes = _fixture->database->get_all_notes();
        const auto place = [](const Note& note) { return QPoint(note.x, note.y); };
        // With notes listed by id, index 2 is note 3, "b", which kept its given place.
        QCOMPARE(place(notes[2]), QPoint(300, 200));
        // Notes 4 and 5 had no place and were each given a different one.
        QVERIFY(place(notes[4]) != place(notes[3]));
        // "Show all" treats them like any stored note without a window.
        manager().set_opened_at_once_limit(10);
        for (StickyNote* window : manager().windows().list()) window->hide();
        opened_all.clear();
        // Returns 0 because, once the two waiting notes open, none is left without a window.
        QCOMPARE(manager().show_all(), std::size_t(0));
        QTRY_COMPARE(opened_all.size(), 1);
        QCOMPARE(visible(), (QList<qint64>{1, 2, 3, 4, 5}));
    }

    void show_one_opens_a_note_without_window_when_no_window_is_left() {
        // A limit of 0 keeps the import from opening any window.
        manager().set_opened_at_once_limit(0);
        manager().import_notes(
            {{note_with({{"content", "a"}}), false}, {note_with({{"content", "b"}}), false}});
        QVERIFY(manager().windows().empty());
        manager().set_opened_at_once_limit(NoteManager::MAX_OPENED_AT_ONCE);
        // Another program deleted the oldest meanwhile: the next one comes forward.
        SQLite::Database(_fixture->database->path().toStdString(), SQLite::OPEN_READWRITE)
            .exec("DELETE FROM notes WHERE id = 1");
        // With no window open, show_one opens a stored note. Id 1 is gone, so note 2 comes
        // forward.
        manager().show_one();
        QCOMPARE(visible(), QList<qint64>{2});
        QCOMPARE(manager().stored_count(), std::size_t(1));
    }

    // Another program writes through a connection of its own; the windows follow what it did.
    void windows_follow_another_programs_changes() {
        load(3);
        StickyNote* typed = manager().windows().list()[2];
        // A minute's save delay keeps the typing unsaved for the whole test.
        typed->set_save_delay(60000);
        typed->editor()->insertPlainText("набрано, не сохранено");
        QSignalSpy stored_again(&manager(), &NoteManager::note_stored_again);
        // A second connection to the same file writes as another program would, outside the
        // manager.
        SQLite::Database other(_fixture->database->path().toStdString(), SQLite::OPEN_READWRITE);
        other.exec(
            "UPDATE notes SET content = 'извне', x = 333, background_color = '#aabbcc' "
            "WHERE id = 1");
        other.exec("DELETE FROM notes WHERE id IN (2, 3)");
        other.exec("INSERT INTO notes (content) VALUES ('новая извне')");
        // Changed: shown as stored. Deleted: closed, unless it held unsaved typing, which is
        // stored as a note of its own (id 5, after the one added outside).
        QTRY_COMPARE_WITH_TIMEOUT(ids(), (QList<qint64>{1, 4, 5}), 3000);
        StickyNote* changed = manager().windows().value(1);
        QCOMPARE(changed->editor()->toPlainText(), QString("извне"));
        QCOMPARE(changed->x(), 333);
        QCOMPARE(changed->record().background_color, QString("#aabbcc"));
        QVERIFY(!changed->unsaved());
        QCOMPARE(manager().windows().value(4)->editor()->toPlainText(), QString("новая извне"));
        // The window that held unsaved typing keeps its object but now carries the new id 5.
        QCOMPARE(manager().windows().value(5), typed);
        QVERIFY(!typed->unsaved());
        // note_stored_again fires once, for that re-stored window.
        QCOMPARE(stored_again.size(), 1);
        QVERIFY(_fixture->database->get_note(5)->content.contains("набрано, не сохранено"));
        QCOMPARE(visible(), (QList<qint64>{1, 4, 5}));
    }

    // A window with unsaved changes keeps them when another program changes its note: they are
    // written at their time; the window that its own write finds deleted stores them anew.
    void unsaved_changes_outlast_another_programs_writes() {
        load(1);
        StickyNote* window = manager().windows().list().front();
        // The long delay keeps the inserted text unsaved until save_note is called by hand.
        window->set_save_delay(60000);
        window->editor()->insertPlainText("моё");
        SQLite::Database other(_fixture->database->path().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("UPDATE notes SET content = 'чужое' WHERE id = 1");
        // Gives the manager time to see the outside update; the editor must keep its unsaved text
        // over it.
        QTest::qWait(400);
        QCOMPARE(window->editor()->toPlainText(), QString("моё"));
        other.exec("DELETE FROM notes WHERE id = 1");
        // Written before the program noticed the deletion.
        window->save_note();
        QCOMPARE(ids(), QList<qint64>{2});
        QVERIFY(_fixture->database->get_note(2)->content.contains("моё"));
    }

    void import_skips_a_refused_record() {
        // The engine itself refuses the second record, through a rule another program added.
        SQLite::Database(_fixture->database->path().toStdString(), SQLite::OPEN_READWRITE)
            .exec(
                "CREATE TRIGGER refuse BEFORE INSERT ON notes WHEN NEW.content = 'refused' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        LogCapture log;
        const ImportOutcome outcome =
            manager().import_notes({{note_with({{"content", "good"}}), false},
                                    {note_with({{"content", "refused"}}), false}});
        // The failing record is skipped and logged, and the good one stays stored.
        QCOMPARE(outcome.stored, std::size_t(1));
        QVERIFY(log.contains("Failed to import note from file"));
        QVERIFY(log.contains("Imported 1 notes"));
    }
};

// QTEST_MAIN builds the application object that the widget windows need.
QTEST_MAIN(TestNoteManager)
#include "test_note_manager.moc"
