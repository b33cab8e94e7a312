#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "support/named_child.h"
#include "support/note_fixture.h"
#include "support/toolbar_parts.h"
#include "widgets/color_picker.h"
#include "widgets/sticky_note.h"
#include "widgets/toolbar.h"

// The note, its toolbar and a palette used by keyboard alone.
class TestNoteKeyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<NoteFixture> _fixture;
    std::unique_ptr<StickyNote> _note;

    StickyNote& shown_note() {
        _note = std::make_unique<StickyNote>(_fixture->stored({{"content", "<p>Купить хлеб</p>"}}),
                                             *_fixture->database, &_fixture->settings);
        _note->show();
        _note->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(_note.get())); }();
        _note->editor()->setFocus();
        return *_note;
    }

    // Opens the toolbar as the keyboard does: Space on the focused "•••" button. Which window
    // the platform activates is its own affair (the offscreen one keeps a tool window's parent
    // active): the tests follow each window's own focus widget, the one that takes the keys
    // whenever the window has the keyboard.
    static Toolbar* open_toolbar(StickyNote& note) {
        auto* toggle_button = named_child<QPushButton>(note, "toggleButton");
        toggle_button->setFocus();
        QTest::keyClick(toggle_button, Qt::Key_Space);
        return note.toolbar_visible() ? note.toolbar() : nullptr;
    }

    // Opens a palette with Space on a toolbar's colour button.
    static ColorPopup* open_palette(Toolbar* toolbar, QWidget* button) {
        QTest::keyClick(button, Qt::Key_Space);
        ColorPopup* palette = toolbar->popup();
        return palette != nullptr && QTest::qWaitForWindowExposed(palette) ? palette : nullptr;
    }

private Q_SLOTS:
    void init() { _fixture = std::make_unique<NoteFixture>(); }
    void cleanup() {
        _note.reset();
        _fixture.reset();
    }

    void ctrl_tab_leaves_the_editor_tab_stays_in_it_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("text");
        QTest::newRow("Tab types a tab") << Qt::KeyboardModifiers() << "editor"
                                         << "\tКупить хлеб";
        QTest::newRow("Ctrl+Tab to the first button")
            << Qt::KeyboardModifiers(Qt::ControlModifier) << "toggle"
            << "Купить хлеб";
        QTest::newRow("Ctrl+Shift+Tab to the last button")
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << "close"
            << "Купить хлеб";
    }
    void ctrl_tab_leaves_the_editor_tab_stays_in_it() {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, focused);
        QFETCH(QString, text);
        StickyNote& note = shown_note();
        note.editor()->moveCursor(QTextCursor::Start);
        const bool back = modifiers.testFlag(Qt::ShiftModifier);
        QTest::keyClick(note.editor(), back ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
        const QMap<QString, QWidget*> widgets{
            {"editor", note.editor()},
            {"toggle", named_child<QPushButton>(note, "toggleButton")},
            {"close", named_child<QPushButton>(note, "closeButton")}};
        QCOMPARE(QApplication::focusWidget(), widgets.value(focused));
        QCOMPARE(note.editor()->toPlainText(), text);
    }

    // Escape closes what the keyboard opened, one step at a time, and the keyboard ends where
    // it started: the palette gives it to its button, the toolbar to the note's text.
    void escape_closes_the_palette_then_the_toolbar() {
        StickyNote& note = shown_note();
        Toolbar* toolbar = open_toolbar(note);
        QVERIFY(toolbar != nullptr);
        QCOMPARE(toolbar->focusWidget(), background_button(*toolbar));

        ColorPopup* palette = open_palette(toolbar, background_button(*toolbar));
        QVERIFY(palette != nullptr);
        // The keyboard starts on the note's own colour.
        QCOMPARE(palette->focusWidget(), picker_of(*palette)->swatch_buttons().constFirst());

        QTest::keyClick(palette->focusWidget(), Qt::Key_Escape);
        QVERIFY(!palette->isVisible());
        QVERIFY(toolbar->isVisible());
        QCOMPARE(toolbar->focusWidget(), background_button(*toolbar));

        QTest::keyClick(background_button(*toolbar), Qt::Key_Escape);
        QVERIFY(!toolbar->isVisible());
        QCOMPARE(note.focusWidget(), note.editor());
    }

    void a_swatch_chosen_by_keyboard_colours_the_note() {
        StickyNote& note = shown_note();
        Toolbar* toolbar = open_toolbar(note);
        QVERIFY(toolbar != nullptr);
        QVERIFY(toolbar != nullptr);
        ColorPopup* palette = open_palette(toolbar, text_color_button(*toolbar));
        QVERIFY(palette != nullptr);
        // From the note's text colour (the second swatch) one step on.
        QTest::keyClick(palette->focusWidget(), Qt::Key_Tab);
        QTest::keyClick(palette->focusWidget(), Qt::Key_Space);
        QCOMPARE(note.record().text_color, TEXT_SWATCHES[2].toLower());
        QVERIFY(!palette->isVisible());
        QCOMPARE(toolbar->focusWidget(), text_color_button(*toolbar));
    }

    // A palette closes as a popup does once the user turns to another window.
    void a_palette_closes_when_another_window_is_activated() {
        StickyNote& note = shown_note();
        Toolbar* toolbar = open_toolbar(note);
        QVERIFY(toolbar != nullptr);
        QTest::keyClick(background_button(*toolbar), Qt::Key_Space);
        ColorPopup* palette = toolbar->popup();
        QVERIFY(QTest::qWaitForWindowActive(palette));
        note.activateWindow();
        QTRY_VERIFY(!palette->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&note));
    }
};

QTEST_MAIN(TestNoteKeyboard)
#include "test_note_keyboard.moc"
