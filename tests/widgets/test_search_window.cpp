/*
 * Drives SearchWindow through its child widgets, found by object name, against a small list of
 * notes that the test object owns and that init resets before every test. Each test builds a shown
 * window with make_window. That window's notes provider rebuilds the plain-text list from _notes
 * whenever it is asked, so editing _notes and then calling refresh makes the window see the
 * change. Queries go in through setText or key-by-key typing. The tests then read back the summary
 * label, the result rows with their UserRole ids and accessible text, the current note id, and the
 * note_activated emissions caught by QSignalSpy. The last test calls apply_highlight on a bare
 * QTextEdit.
 */
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "models/note.h"
#include "support/named_child.h"
#include "widgets/search_window.h"

namespace {

// Types text key by key, as a user does; Qt Test's own typing knows Latin-1 only.
void type_text(QWidget* widget, const QString& text) {
    // Each character goes as its own key click, with Key_unknown and the character as the event
    // text, so the line edit receives ordinary text input for Cyrillic letters too.
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

// The leftmost column of the list's `row` holding a dark (text) pixel, as the list is drawn.
int text_left_edge(QListWidget* list, int row) {
    // Only that row's rectangle is grabbed from the viewport, so the returned column is counted
    // from the row's own left edge.
    const QRect rect = list->visualItemRect(list->item(row));
    const QImage image = list->viewport()->grab(rect).toImage();
    // Columns are scanned from the left, top to bottom within each, so the first pixel with grey
    // below 100 gives the leftmost text column; a row whose text begins 8 pixels in returns 8, and
    // a row with no dark pixel returns -1.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 100) return x;
        }
    }
    return -1;
}

// The window's parts, found by name.
QLineEdit* query_edit(const SearchWindow& window) {
    return named_child<QLineEdit>(window, "queryEdit");
}

QCheckBox* regex_check(const SearchWindow& window) {
    return named_child<QCheckBox>(window, "regexCheck");
}

QLabel* summary(const SearchWindow& window) {
    return named_child<QLabel>(window, "summary");
}

QListWidget* results(const SearchWindow& window) {
    return named_child<QListWidget>(window, "results");
}

QPushButton* close_button(const SearchWindow& window) {
    return named_child<QPushButton>(window, "closeButton");
}

}  // namespace

class TestSearchWindow : public QObject {
    Q_OBJECT

    std::vector<Note> _notes;
    std::vector<NoteText> _texts;

    // A shown window searching `_notes`, read anew on every search.
    std::unique_ptr<SearchWindow> make_window() {
        auto window = std::make_unique<SearchWindow>();
        // _texts is cleared and refilled on each call, so the returned reference stays valid as
        // long as the test object lives; plain_text strips the markup, which turns <p>Кот</p> into
        // the row text Кот.
        window->set_notes_provider([this]() -> const std::vector<NoteText>& {
            _texts.clear();
            for (const Note& note : _notes)
                _texts.push_back({*note.id, search::plain_text(note.content)});
            return _texts;
        });
        // Shown and activated so that the focus and key tests can wait for an active window.
        window->show();
        window->activateWindow();
        return window;
    }

private Q_SLOTS:
    void init() {
        // Qt Test calls init before every test function, which restores these three notes after
        // tests that replace or edit them. Note 1 holds кот three times, note 2 none, and note 5
        // Кот once, which gives the 2 notes and 4 matches the summaries expect, case ignored.
        _notes = {Note{.id = 1, .content = QStringLiteral("<p>кот, кот и ещё кот</p>")},
                  Note{.id = 2, .content = QStringLiteral("собака")},
                  Note{.id = 5, .content = QStringLiteral("<p>Кот</p>")}};
    }

    void blank_query_clears_the_list_data() {
        // Each row runs the blank-query test once in literal mode and once in regex mode.
        QTest::addColumn<bool>("regex");
        QTest::newRow("literal") << false;
        QTest::newRow("regex") << true;
    }

    void blank_query_clears_the_list() {
        QFETCH(bool, regex);
        auto window = make_window();
        regex_check(*window)->setChecked(regex);
        query_edit(*window)->setText(QStringLiteral("кот"));
        QCOMPARE(results(*window)->count(), 2);
        // A query of spaces only counts as blank in both modes, so the rows, the summary text and
        // the current note are all cleared rather than left as an empty match.
        query_edit(*window)->setText(QStringLiteral("   "));
        QCOMPARE(results(*window)->count(), 0);
        QCOMPARE(summary(*window)->text(), QString());
        QCOMPARE(window->current_note_id(), std::nullopt);
    }

    // No note contains this word, so the list stays empty and the summary shows the no-match
    // message instead of a count.
    void no_match_says_so() {
        auto window = make_window();
        query_edit(*window)->setText(QStringLiteral("жираф"));
        QCOMPARE(results(*window)->count(), 0);
        QCOMPARE(summary(*window)->text(), QStringLiteral("Ничего не найдено."));
    }

    void matches_are_listed_in_id_order() {
        auto window = make_window();
        QSignalSpy activated(window.get(), &SearchWindow::note_activated);
        // Waiting for activation first lets focus_query actually give the line edit keyboard
        // focus, which the typing below needs.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->focus_query();
        QVERIFY(query_edit(*window)->hasFocus());
        type_text(query_edit(*window), QStringLiteral("кот"));

        QCOMPARE(summary(*window)->text(), QStringLiteral("Найдено заметок: 2, совпадений: 4"));
        QCOMPARE(results(*window)->count(), 2);
        // A row's text is the note id and match count on the first line, then the note's plain
        // text; note 2 has no match, so the second row belongs to note 5.
        QCOMPARE(results(*window)->item(0)->text(),
                 QStringLiteral("Заметка 1 — совпадений: 3\nкот, кот и ещё кот"));
        QCOMPARE(results(*window)->item(1)->data(Qt::UserRole).toLongLong(), 5);
        // The first row is ready for Enter, but typing opened nothing and kept the focus.
        QCOMPARE(window->current_note_id(), std::optional<qint64>(1));
        QCOMPARE(activated.count(), 0);
        QVERIFY(query_edit(*window)->hasFocus());
    }

    void the_window_searches_the_notes_as_they_are_now() {
        auto window = make_window();
        query_edit(*window)->setText(QStringLiteral("собака"));
        QCOMPARE(results(*window)->count(), 1);
        // Editing _notes alone changes nothing shown; refresh reruns the search through the
        // provider, which now returns кошка where собака was.
        _notes[1].content = QStringLiteral("<p>кошка</p>");
        window->refresh();
        QCOMPARE(summary(*window)->text(), QStringLiteral("Ничего не найдено."));
    }

    void toggling_regex_searches_again() {
        auto window = make_window();
        query_edit(*window)->setText(QStringLiteral("к.т"));
        // In literal mode the dot only matches itself, so nothing matches; once the box is
        // checked, the same text is a pattern that matches every кот and Кот.
        QCOMPARE(summary(*window)->text(), QStringLiteral("Ничего не найдено."));
        regex_check(*window)->setChecked(true);
        QVERIFY(window->is_regex());
        QCOMPARE(summary(*window)->text(), QStringLiteral("Найдено заметок: 2, совпадений: 4"));
        // An unbalanced parenthesis is an invalid pattern, so the list empties and the summary
        // carries the engine's error after a fixed prefix; unchecking the box searches the same
        // text literally, which merely finds nothing.
        query_edit(*window)->setText(QStringLiteral("к(т"));
        QCOMPARE(results(*window)->count(), 0);
        QVERIFY(summary(*window)->text().startsWith(QStringLiteral("Некорректное выражение: ")));
        regex_check(*window)->setChecked(false);
        QCOMPARE(summary(*window)->text(), QStringLiteral("Ничего не найдено."));
    }

    void choosing_a_result_emits_its_id() {
        auto window = make_window();
        QSignalSpy activated(window.get(), &SearchWindow::note_activated);
        query_edit(*window)->setText(QStringLiteral("кот"));
        // Return in the query opens the current row, which after a search is row 0, note 1.
        QTest::keyClick(query_edit(*window), Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.takeFirst().at(0).toLongLong(), 1);

        results(*window)->setCurrentRow(1);  // as an arrow key does: a row picked, none opened
        QCOMPARE(activated.count(), 0);
        QTest::keyClick(results(*window), Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.takeFirst().at(0).toLongLong(), 5);

        // With no rows there is nothing to open, so Return emits nothing.
        query_edit(*window)->setText(QStringLiteral("жираф"));
        QTest::keyClick(query_edit(*window), Qt::Key_Return);
        QCOMPARE(activated.count(), 0);
    }

    // Down and Up in the query field walk the list while the field keeps the keyboard, so the
    // user can still type; nothing opens before Enter.
    void arrows_in_the_query_pick_a_result_without_opening_it() {
        auto window = make_window();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy activated(window.get(), &SearchWindow::note_activated);
        window->focus_query();
        type_text(query_edit(*window), QStringLiteral("кот"));
        QCOMPARE(results(*window)->count(), 2);

        // Down moves from row 0 to row 1; a further Down does not wrap around to the top.
        QTest::keyClick(query_edit(*window), Qt::Key_Down);
        QCOMPARE(results(*window)->currentRow(), 1);
        QTest::keyClick(query_edit(*window), Qt::Key_Down);  // the last row stays
        QCOMPARE(results(*window)->currentRow(), 1);
        QTest::keyClick(query_edit(*window), Qt::Key_Up);
        QTest::keyClick(query_edit(*window), Qt::Key_Down);
        QCOMPARE(activated.count(), 0);
        QVERIFY(query_edit(*window)->hasFocus());
        // The arrows move only the selection and leave the query text unchanged.
        QCOMPARE(window->current_query(), QStringLiteral("кот"));

        QTest::keyClick(query_edit(*window), Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.takeFirst().at(0).toLongLong(), 5);
    }

    void arrows_without_results_keep_the_query_as_it_is() {
        auto window = make_window();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->focus_query();
        type_text(query_edit(*window), QStringLiteral("жираф"));
        // With an empty list, Down changes neither the focus nor the list.
        QTest::keyClick(query_edit(*window), Qt::Key_Down);
        QVERIFY(query_edit(*window)->hasFocus());
        QCOMPARE(results(*window)->count(), 0);
    }

    void escape_hides_the_window() {
        auto window = make_window();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->focus_query();
        type_text(query_edit(*window), QStringLiteral("кот"));
        // Escape in the query field hides the window even while a query is typed.
        QTest::keyClick(query_edit(*window), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    // A screen reader names each row by its note's words and its match count.
    void rows_are_named_by_their_note() {
        auto window = make_window();
        query_edit(*window)->setText(QStringLiteral("кот"));
        // AccessibleTextRole carries the words and the count without the id, and the second row
        // keeps the note's own capital letter.
        QCOMPARE(results(*window)->item(0)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Заметка: кот, кот и ещё кот, совпадений: 3"));
        QCOMPARE(results(*window)->item(1)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Заметка: Кот, совпадений: 1"));
    }

    void focus_query_selects_the_old_query() {
        auto window = make_window();
        // The surrounding spaces are kept: focus_query selects the whole text as entered, and
        // current_query returns it untrimmed.
        query_edit(*window)->setText(QStringLiteral("  кот "));
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Moving focus to the list first shows that focus_query takes the focus back.
        results(*window)->setFocus();
        window->focus_query();
        QVERIFY(query_edit(*window)->hasFocus());
        QCOMPARE(query_edit(*window)->selectedText(), QStringLiteral("  кот "));
        QCOMPARE(window->current_query(), QStringLiteral("  кот "));
    }

    void closing_hides() {
        auto window = make_window();
        query_edit(*window)->setText(QStringLiteral("кот"));
        // close returns false because the close is refused and turned into a hide, so the results
        // survive until the next show; the close button hides the same way.
        QVERIFY(!window->close());
        QVERIFY(window->isHidden());
        QCOMPARE(results(*window)->count(), 2);
        window->show();
        QTest::mouseClick(close_button(*window), Qt::LeftButton);
        QVERIFY(window->isHidden());
    }

    // A query that every note matches lists a batch; the rest follow as the list is scrolled.
    void many_results_are_listed_as_the_list_is_scrolled() {
        _notes.clear();
        // Two full batches plus 7 more need three loads, so at least two scrolls to the bottom
        // must each add rows.
        const int total = SearchWindow::ROWS_PER_BATCH * 2 + 7;
        for (int id = 1; id <= total; ++id) {
            _notes.push_back(Note{.id = id, .content = QStringLiteral("<p>кот %1</p>").arg(id)});
        }
        auto window = make_window();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        query_edit(*window)->setText(QStringLiteral("кот"));
        // Every note matches exactly once, so the note count and the match count are both total.
        QCOMPARE(summary(*window)->text(),
                 QStringLiteral("Найдено заметок: %1, совпадений: %1").arg(total));
        QCOMPARE(results(*window)->count(), SearchWindow::ROWS_PER_BATCH);
        QCOMPARE(results(*window)->currentRow(), 0);
        // Up to five scroll-and-wait rounds leave slack beyond the two needed, and the loop stops
        // as soon as every row is listed.
        for (int round = 0; round < 5 && results(*window)->count() < total; ++round) {
            results(*window)->scrollToBottom();
            QTest::qWait(20);
        }
        QCOMPARE(results(*window)->count(), total);
        // The last row holds the highest id, so the rows stay in id order across batches.
        QCOMPARE(results(*window)->item(total - 1)->data(Qt::UserRole).toLongLong(), total);
        QCOMPARE(results(*window)->item(total - 1)->text(),
                 QStringLiteral("Заметка %1 — совпадений: 1\nкот %1").arg(total));
    }

    // The expression engine's message is longer than the window is wide: it wraps, whole.
    void an_expression_error_is_readable_whole() {
        auto window = make_window();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        regex_check(*window)->setChecked(true);
        // An unclosed character class makes the pattern invalid, so the summary holds the engine's
        // error.
        query_edit(*window)->setText(QStringLiteral("[абв"));
        const QString message = summary(*window)->text();
        QVERIFY(message.startsWith(QStringLiteral("Некорректное выражение: ")));
        // Activating the layout settles the label's geometry before it is measured.
        window->layout()->activate();
        const QRect room = summary(*window)->contentsRect();
        const QFontMetrics metrics(summary(*window)->font());
        QVERIFY(metrics.horizontalAdvance(message) > room.width());  // one line would be cut
        // The text is wrapped within the label's width, with a height of 10000 so height never
        // limits it; its bounding box must then fit the label in both directions, so no line is
        // cut off.
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, message);
        QVERIFY(needed.width() <= room.width());
        QVERIFY(needed.height() <= room.height());
        QVERIFY(summary(*window)->geometry().right() <= window->contentsRect().right());
    }

    // Every row's text keeps the same distance from the list's border, selected or not.
    void every_row_has_its_padding() {
        auto window = make_window();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        query_edit(*window)->setText(QStringLiteral("кот"));
        QCOMPARE(results(*window)->currentRow(), 0);
        // Laying the rows out before grabbing makes visualItemRect and the drawn pixels match the
        // current results.
        results(*window)->doItemsLayout();
        const int selected = text_left_edge(results(*window), 0);
        const int plain = text_left_edge(results(*window), 1);
        // Row 0 is the current, selected row; its text must start at least 6 pixels from the row's
        // left edge, and row 1's text at the same column.
        QVERIFY(selected >= 6);
        QCOMPARE(plain, selected);
    }

    // Always on top, the window would cover a modal dialog opened after it.
    void a_modal_dialog_is_never_covered() {
        auto window = make_window();
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        // QTRY_VERIFY polls until the flag changes or the timeout expires, because the window
        // changes its flags in response to the dialog being shown and hidden.
        QTRY_VERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window->isVisible());
        dialog.hide();
        QTRY_VERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window->isVisible());

        // A window hidden meanwhile stays hidden, and is on top again when next shown.
        dialog.show();
        QTRY_VERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        window->hide();
        dialog.hide();
        QTRY_VERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window->isHidden());
    }

    void highlight_marks_matches_outside_the_document() {
        QTextEdit editor;
        editor.setHtml(QStringLiteral("<p>Один <b>кот</b></p><p>и&nbsp;ещё кот</p>"));
        // Matching ignores case and crosses both the bold run and the non-breaking space, giving 2
        // marks that select the document's own lower-case text.
        QCOMPARE(apply_highlight(&editor, QStringLiteral("КОТ")), 2);
        const QList<QTextEdit::ExtraSelection> marks = editor.extraSelections();
        QCOMPARE(marks.size(), 2);
        for (const QTextEdit::ExtraSelection& mark : marks) {
            QCOMPARE(mark.cursor.selectedText(), QStringLiteral("кот"));
            QCOMPARE(mark.format.background().color(), QColor(SearchWindow::HIGHLIGHT_COLOR));
            // The background is the only format property, and the marks live in extraSelections,
            // so the document's HTML never contains the highlight colour.
            QCOMPARE(mark.format.properties().size(), 1);
        }
        QVERIFY(!editor.toHtml().contains(SearchWindow::HIGHLIGHT_COLOR, Qt::CaseInsensitive));

        // An invalid pattern in regex mode returns 0 and also removes the marks left by the
        // previous call; a blank query does the same.
        QCOMPARE(apply_highlight(&editor, QStringLiteral("к(т"), true), 0);
        QVERIFY(editor.extraSelections().isEmpty());
        apply_highlight(&editor, QStringLiteral("кот"));
        QCOMPARE(apply_highlight(&editor, QStringLiteral("  ")), 0);
        QVERIFY(editor.extraSelections().isEmpty());
    }
};

QTEST_MAIN(TestSearchWindow)
#include "test_search_window.moc"
