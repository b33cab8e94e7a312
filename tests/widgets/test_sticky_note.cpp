/*
 * Exercises StickyNote against a NoteFixture that is rebuilt before every test. The fixture's
 * database counts writes, and its settings ask before deleting unless a test says otherwise. Each
 * test takes a note from fixture().stored, passing only the fields it needs, and builds a window
 * from that note, the database and the settings. Most checks go through the database: write_count
 * shows whether loading, typing, closing or a setting caused a save, and get_note shows what
 * reached the store. Other tests cover the shape mask, header buttons, scripted delete
 * confirmation, context-menu labels, opacity limits, markup limits on load and paste, and
 * highlight marks.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

#include "common/note_document.h"
#include "support/log_capture.h"
#include "support/named_child.h"
#include "support/note_fixture.h"
#include "support/toolbar_parts.h"
#include "widgets/dialogs.h"
#include "widgets/editor_menu.h"
#include "widgets/sticky_note.h"
#include "widgets/toolbar.h"

class TestStickyNote : public QObject {
    Q_OBJECT

    std::unique_ptr<NoteFixture> _fixture;
    NoteFixture& fixture() { return *_fixture; }

private Q_SLOTS:
    void init() {
        _fixture = std::make_unique<NoteFixture>();
        // Every test starts with confirmation on; the delete test overrides it for each data row.
        fixture().settings.set_confirm_delete(true);
    }
    void cleanup() { _fixture.reset(); }

    void loading_and_showing_write_nothing() {
        const Note note = fixture().stored({{"content", "<p>Привет</p>"}, {"x", 50}, {"y", 60}});
        // Writes are counted from here, after the record is stored, so only the window's own
        // writes would change the count.
        const quint64 writes = fixture().database->write_count();
        StickyNote window(note, *fixture().database, &fixture().settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The short wait lets any deferred work run before the count is checked.
        QTest::qWait(50);
        QCOMPARE(fixture().database->write_count(), writes);
        QVERIFY(!window.save_pending());
        QCOMPARE(window.editor()->toPlainText(), QString("Привет"));
        // The stored x and y place the window, and 380 by 300 is the size the record carries when
        // the test sets none.
        QCOMPARE(window.geometry(), QRect(50, 60, 380, 300));
    }

    void without_translucency_a_note_is_cut_to_its_rounded_shape() {
        StickyNote window(fixture().stored({{"width", 200}, {"height", 150}}), *fixture().database,
                          &fixture().settings);
        window.set_translucent(false);
        // Decided before the native window exists: it gets no translucent surface at all.
        QVERIFY(!window.testAttribute(Qt::WA_TranslucentBackground));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRegion shape = window.mask();
        // Each corner of the 200 by 150 window lies in the rounded-off part and must fall outside
        // the mask, while the middle of each edge and the centre stay inside.
        for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 149), QPoint(199, 149)})
            QVERIFY2(!shape.contains(corner),
                     qPrintable(QString("corner %1,%2 shows").arg(corner.x()).arg(corner.y())));
        // The outline along every edge stays.
        for (const QPoint edge : {QPoint(100, 0), QPoint(0, 75), QPoint(199, 75), QPoint(100, 149)})
            QVERIFY2(shape.contains(edge),
                     qPrintable(QString("edge %1,%2 is cut").arg(edge.x()).arg(edge.y())));
        QVERIFY(shape.contains(QPoint(100, 75)));
        // The shape follows the window's size.
        window.resize(300, 200);
        // After the resize to 300 by 200 the mask is rebuilt: the middle of the new right edge is
        // inside it, and the new bottom-right corner is outside.
        QVERIFY(window.mask().contains(QPoint(299, 100)));
        QVERIFY(!window.mask().contains(QPoint(299, 199)));
        // A compositor that starts later cannot give this window translucency: it stays cut.
        window.set_translucent(true);
        QVERIFY(window.mask().contains(QPoint(100, 75)));
        QVERIFY(!window.mask().contains(QPoint(0, 0)));
    }

    void a_translucent_note_is_cut_while_the_compositor_is_away() {
        StickyNote window(fixture().stored(), *fixture().database, &fixture().settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A translucent note gets an empty mask, meaning no cut at all; losing translucency cuts
        // the corners away, and regaining it clears the mask again.
        QVERIFY(window.mask().isEmpty());
        window.set_translucent(false);
        QVERIFY(!window.mask().contains(QPoint(0, 0)));
        QVERIFY(window.mask().contains(QPoint(190, 150)));
        window.set_translucent(true);
        QVERIFY(window.mask().isEmpty());
    }

    // A header button is as wide as its glyph plus its room on both sides, measured again
    // when its font changes (a larger system font must not clip the glyph).
    void header_buttons_fit_their_glyph_in_any_font() {
        StickyNote window(fixture().stored({}), *fixture().database, &fixture().settings);
        for (const char* name : {"toggleButton", "newButton", "closeButton"}) {
            auto* button = named_child<QPushButton>(window, name);
            const auto glyph_width = [button] {
                return button->fontMetrics().horizontalAdvance(button->text());
            };
            // room is the padding beyond the glyph at the first font size; after the size doubles,
            // the width must still be the new glyph width plus the same room, and the height must
            // follow the new font's line height.
            const int room = button->sizeHint().width() - glyph_width();
            QVERIFY2(room > 0, name);
            QFont larger = button->font();
            larger.setPixelSize(larger.pixelSize() * 2);
            button->setFont(larger);
            QCOMPARE(button->sizeHint(),
                     QSize(glyph_width() + room, button->fontMetrics().height()));
            // The minimum equals the hint, so a layout cannot squeeze the button below its glyph.
            QCOMPARE(button->minimumSizeHint(), button->sizeHint());
        }
    }

    // Each change another program makes to the note is shown in a document of its own; the
    // editor keeps only the one it shows.
    void following_the_store_keeps_one_document() {
        Note stored = fixture().stored({{"content", "<p>первая</p>"}});
        StickyNote window(stored, *fixture().database, &fixture().settings);
        for (const char* text : {"вторая", "третья", "четвёртая"}) {
            stored.content = QStringLiteral("<p>%1</p>").arg(text);
            window.follow_store(stored);
            // Each follow_store call replaces the shown text with the new record's content.
            QCOMPARE(window.editor()->toPlainText(), QString(text));
        }
        // Only one document remains a direct child of the editor, and it is the one the editor
        // shows, so replaced documents do not pile up under it.
        QCOMPARE(window.editor()->findChildren<QTextDocument*>(Qt::FindDirectChildrenOnly).size(),
                 1);
        QCOMPARE(window.editor()->findChild<QTextDocument*>(), window.editor()->document());
    }

    void empty_record_opens_an_empty_editor() {
        Note note = fixture().stored();
        note.content = QString();
        StickyNote window(note, *fixture().database, &fixture().settings);
        QVERIFY(window.editor()->toPlainText().isEmpty());
    }

    void quick_typing_gives_exactly_one_write() {
        StickyNote window(fixture().stored(), *fixture().database, &fixture().settings);
        // With a 150 ms delay and letters 40 ms apart, each letter restarts the timer: the last
        // letter lands at about 120 ms, so nothing is written at 160 ms, and the single write
        // follows at about 270 ms.
        window.set_save_delay(150);
        const quint64 writes = fixture().database->write_count();
        for (const char* letter : {"a", "b", "c", "d"}) {
            window.editor()->insertPlainText(letter);
            QTest::qWait(40);
        }
        QCOMPARE(fixture().database->write_count(), writes);
        QTRY_COMPARE_WITH_TIMEOUT(fixture().database->write_count(), writes + 1, 2000);
        // The extra wait shows that no second write follows, and the stored content must equal the
        // editor's HTML.
        QTest::qWait(300);
        QCOMPARE(fixture().database->write_count(), writes + 1);
        QCOMPARE(fixture().database->get_note(*window.record().id)->content,
                 window.editor()->toHtml());
    }

    void changing_the_delay_restarts_a_pending_save() {
        StickyNote window(fixture().stored(), *fixture().database, &fixture().settings);
        window.set_save_delay(100);
        const quint64 writes = fixture().database->write_count();
        window.editor()->insertPlainText("x");
        // Changing the delay while a save is pending restarts it with the new delay: at 300 ms the
        // old 100 ms has passed, yet nothing is written.
        window.set_save_delay(600);
        QTest::qWait(300);
        QCOMPARE(fixture().database->write_count(), writes);
        QVERIFY(window.save_pending());
        QTRY_COMPARE_WITH_TIMEOUT(fixture().database->write_count(), writes + 1, 2000);
    }

    void saving_after_close_logs_and_keeps_the_newest_text() {
        StickyNote window(fixture().stored(), *fixture().database, &fixture().settings);
        window.editor()->setPlainText("newest words");
        fixture().database->close();
        LogCapture log;
        // With the database closed the save writes nothing and logs a single DEBUG line naming the
        // note id, yet the record still takes the editor's newest HTML.
        window.save_note();
        QCOMPARE(log.lines(), QStringList("DEBUG Save skipped, database closed (note id=" +
                                          QString::number(*window.record().id) + ")"));
        QCOMPARE(window.record().content, window.editor()->toHtml());
        QVERIFY(window.record().content.contains("newest words"));
    }

    void closing_and_hiding_save_at_once() {
        StickyNote window(fixture().stored(), *fixture().database, &fixture().settings);
        window.show();
        window.editor()->setPlainText("kept on close");
        // Closing writes at once, without waiting for the save delay, and hiding through the close
        // button does the same.
        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(
            fixture().database->get_note(*window.record().id)->content.contains("kept on close"));
        window.show();
        window.editor()->setPlainText("kept on hide");
        named_child<QPushButton>(window, "closeButton")->click();
        QVERIFY(!window.isVisible());
        QVERIFY(
            fixture().database->get_note(*window.record().id)->content.contains("kept on hide"));
    }

    void delete_asks_when_the_settings_say_so_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("emitted");
        // Each row gives the confirm setting, the scripted answer and the expected
        // delete_requested count; without confirmation no box appears and the answer goes unused.
        QTest::newRow("yes") << true << int(QMessageBox::Yes) << 1;
        QTest::newRow("no") << true << int(QMessageBox::No) << 0;
        QTest::newRow("no question") << false << int(QMessageBox::No) << 1;
    }

    void delete_asks_when_the_settings_say_so() {
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        fixture().settings.set_confirm_delete(confirm);
        StickyNote window(fixture().stored(), *fixture().database, &fixture().settings);
        QSignalSpy requested(&window, &StickyNote::delete_requested);
        dialogs::DialogScript script;
        // DialogScript supplies the queued answer to the next message box and records each box
        // shown, with its title, text and parent.
        script.answers << static_cast<QMessageBox::StandardButton>(answer);
        delete_button(*window.toolbar())->click();
        QTEST(int(requested.size()), "emitted");
        QCOMPARE(script.boxes.size(), confirm ? 1 : 0);
        if (confirm) {
            QCOMPARE(script.boxes[0].title, QString("Удалить заметку"));
            QCOMPARE(script.boxes[0].text, QString("Удалить эту заметку безвозвратно?"));
            QCOMPARE(script.boxes[0].parent, &window);
        }
    }

    void context_menu_is_relabelled_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Translation drops the mnemonic ampersand and keeps the shortcut after the tab, while
        // unknown and already-Russian texts pass through unchanged, ampersand included.
        QTest::newRow("shortcut kept") << "Cu&t\tCtrl+X"
                                       << "Вырезать\tCtrl+X";
        QTest::newRow("no tab") << "Delete"
                                << "Удалить";
        QTest::newRow("select all") << "Select &All\tCtrl+A"
                                    << "Выделить всё\tCtrl+A";
        QTest::newRow("unknown") << "Insert Unicode control character"
                                 << "Insert Unicode control character";
        QTest::newRow("already Russian") << "&Копировать\tCtrl+C"
                                         << "&Копировать\tCtrl+C";
    }

    void context_menu_is_relabelled() {
        QFETCH(QString, text);
        QMenu menu;
        // The icon lets the test see that translation clears icons, and the separator gives the
        // menu a text-less action alongside the one checked.
        QAction* action = menu.addAction(QIcon(QPixmap(8, 8)), text);
        menu.addSeparator();
        translate_context_menu(&menu);
        QTEST(action->text(), "expected");
        QVERIFY(action->icon().isNull());
        QCOMPARE(menu.styleSheet(), CONTEXT_MENU_STYLE);
    }

    void opacity_is_clamped_at_load_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("shown");
        // A stored opacity below 0.2 is raised to 0.2 on load, while 1.0 is already inside the
        // range.
        QTest::newRow("too low") << 0.05 << 0.2;
        QTest::newRow("opaque") << 1.0 << 1.0;
    }

    void opacity_is_clamped_at_load() {
        QFETCH(double, stored);
        QFETCH(double, shown);
        StickyNote window(fixture().stored({{"opacity", stored}}), *fixture().database,
                          &fixture().settings);
        QCOMPARE(window.record().opacity, shown);
        // windowOpacity may differ from the record by up to one step of 1/255, and the slider
        // shows percent, 20 for 0.2.
        QVERIFY(qAbs(window.windowOpacity() - shown) <= 1.0 / 255);
        QCOMPARE(opacity_slider(*window.toolbar())->value(), qRound(shown * 100));
        // It reaches the store with the next change of the note, not before: a note that is
        // only shown writes nothing.
        window.save_note();
        QCOMPARE(fixture().database->get_note(*window.record().id)->opacity, stored);
        // Changing the font size is a real change to the note, so this save writes the clamped
        // 0.2.
        window.set_font_size(20);
        QCOMPARE(fixture().database->get_note(*window.record().id)->opacity, shown);
    }

    void set_opacity_writes_once() {
        StickyNote window(fixture().stored(), *fixture().database, &fixture().settings);
        const quint64 writes = fixture().database->write_count();
        // The argument is a percentage: 20 becomes 0.2 in the record, the label and the window,
        // with a single write.
        window.set_opacity(20);
        QCOMPARE(fixture().database->write_count(), writes + 1);
        QCOMPARE(window.record().opacity, 0.2);
        QCOMPARE(opacity_label(*window.toolbar())->text(), QString("20%"));
        QVERIFY(qAbs(window.windowOpacity() - 0.2) <= 1.0 / 255);
        QCOMPARE(fixture().database->get_note(*window.record().id)->opacity, 0.2);
    }

    // A note whose markup the engine must not see shows its text; what is stored stays as it
    // was through moves, closing and quitting, until the user edits the text.
    void markup_past_a_limit_shows_its_text_and_keeps_the_stored_content() {
        // Twenty nested table, row and cell openings go past the depth the markup engine may see,
        // so markup_excess reports the excess and only the text is shown, one line per block.
        const QString deep = "<p>начало</p>" + QString("<table><tr><td>").repeated(20) + "дно";
        StickyNote window(fixture().stored({{"content", deep}}), *fixture().database,
                          &fixture().settings);
        QVERIFY(window.markup_excess().has_value());
        QCOMPARE(window.editor()->toPlainText(), QString("начало\nдно"));
        window.show();
        // Moving, bolding and hiding leave the stored markup as it was; only the typed character
        // below replaces it, with new markup whose text is the old text plus the mark.
        window.begin_move(window.pos());
        window.move_to(window.pos() + QPoint(30, 20));
        window.finish_move();
        window.set_bold(true);
        window.hide_note();
        QCOMPARE(fixture().database->get_note(*window.record().id)->content, deep);
        window.editor()->moveCursor(QTextCursor::End);
        window.editor()->insertPlainText("!");
        window.save_note();
        const QString edited = fixture().database->get_note(*window.record().id)->content;
        QVERIFY(edited != deep);
        QCOMPARE(note_plain_text(edited), QString("начало\nдно!"));
    }

    // Pasted markup follows the rules of stored notes: past a limit only its text arrives, and
    // a picture that is not embedded shows as missing.
    void pasted_markup_follows_the_same_rules() {
        StickyNote window(fixture().stored(), *fixture().database, &fixture().settings);
        auto* deep = new QMimeData;
        // One div past markup::MAX_DEPTH makes the pasted HTML arrive as text only, so its bold is
        // lost.
        deep->setHtml(QString("<div>").repeated(markup::MAX_DEPTH + 1) + "<b>глубоко</b>");
        // QClipboard takes ownership of the mime data, so the test does not delete it.
        QGuiApplication::clipboard()->setMimeData(deep);
        window.editor()->paste();
        QCOMPARE(window.editor()->toPlainText(), QString("глубоко"));
        QVERIFY(!window.editor()->toHtml().contains("font-weight:700"));
        window.editor()->clear();
        auto* rich = new QMimeData;
        // Within the limit the bold survives, and the image source, a file URL rather than
        // embedded data, is recorded as an outside reference.
        rich->setHtml("<b>жирно</b><img src=\"file:///etc/hostname\">");
        rich->setText("жирно");
        QGuiApplication::clipboard()->setMimeData(rich);
        window.editor()->paste();
        QVERIFY(window.editor()->toHtml().contains("font-weight:700"));
        QCOMPARE(window.editor()->note_document()->outside_references(),
                 QStringList("file:///etc/hostname"));
    }

    void highlight_marks_never_reach_the_saved_html() {
        StickyNote window(fixture().stored({{"content", "кот и кот"}}), *fixture().database,
                          &fixture().settings);
        // highlight returns the match count and marks the matches as extra selections, which stay
        // out of the document, so saving leaves them out; clear_highlight removes them.
        QCOMPARE(window.highlight("кот"), 2);
        QCOMPARE(window.editor()->extraSelections().size(), 2);
        window.save_note();
        QVERIFY(!fixture().database->get_note(*window.record().id)->content.contains("#ffe36e"));
        window.clear_highlight();
        QVERIFY(window.editor()->extraSelections().isEmpty());
    }
};

QTEST_MAIN(TestStickyNote)
#include "test_sticky_note.moc"
