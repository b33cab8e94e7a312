// The note's formatting operations and the placement of its toolbar.
#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include "services/placement.h"
#include "widgets/color_picker.h"
#include "widgets/sticky_note.h"
#include "widgets/toolbar.h"

void StickyNote::set_background_color(const QColor& color) {
    // color.name() stores the colour as #rrggbb text, without alpha.
    _note.background_color = color.name();
    _apply_editor_background();
    if (_toolbar != nullptr) _toolbar->set_background_color(color);
    _refresh_picker_current();
    _repaint_note();
    // Once more after the events pending now, so no surface keeps the old colour.
    QTimer::singleShot(0, this, &StickyNote::_repaint_note);
    _write_change();
}

void StickyNote::set_text_color(const QColor& color) {
    _note.text_color = color.name();
    _apply_editor_background();
    // With a selection, only the selected text changes colour; without one, the whole note does,
    // through _merge_format.
    QTextCharFormat format;
    format.setForeground(color);
    _merge_format(format);
    if (_toolbar != nullptr) _toolbar->set_text_color(color);
    _refresh_picker_current();
    _write_change();
}

void StickyNote::set_font_size(int points) {
    _note.font_size = points;
    QTextCharFormat format;
    format.setFontPointSize(points);
    _merge_format(format);
    _write_change();
}

void StickyNote::set_bold(bool bold) {
    _note.bold = bold;
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // With false and no selection, only the next typed text takes the weight, and the rest of the
    // note keeps its own.
    _merge_format(format, false);
    _write_change();
}

void StickyNote::_merge_format(const QTextCharFormat& format, bool whole_note) {
    QTextCursor cursor = _editor->textCursor();
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(format);
    } else if (whole_note) {
        QTextCursor everything(_editor->document());
        everything.select(QTextCursor::Document);
        everything.mergeCharFormat(format);
    }
    // Merged in every case, so text typed next uses the format as well.
    _editor->mergeCurrentCharFormat(format);
}

void StickyNote::_refresh_picker_current() {
    ColorPopup* popup = _toolbar != nullptr ? _toolbar->popup() : nullptr;
    // There is nothing to update until the toolbar and its colour popup exist.
    if (popup == nullptr) return;
    popup->set_current(QColor(popup->for_text() ? _note.text_color : _note.background_color));
}

void StickyNote::toggle_toolbar() {
    if (toolbar_visible()) {
        _toolbar->hide();
        return;
    }
    // The toolbar is created on first use and placed before it is shown, so it never appears at a
    // stale position.
    toolbar();
    _position_toolbar();
    _toolbar->show();
    _toolbar->raise();
    _toolbar->update();
    // The keyboard follows, so that a user without a mouse can reach the controls.
    _toolbar->activateWindow();
    _toolbar->focus_first_control();
}

void StickyNote::_dismiss_toolbar() {
    _toolbar->hide();
    activateWindow();
    _editor->setFocus(Qt::OtherFocusReason);
}

void StickyNote::_position_toolbar() {
    if (_toolbar == nullptr) return;
    // The screen is the one at the note's frame centre, or the primary one. The toolbar's place is
    // worked out against that screen's work area.
    QScreen* screen = screen_at_or_primary(frameGeometry().center());
    if (screen == nullptr) return;
    _toolbar->move(toolbar_position(geometry(), _toolbar->size(), screen->availableGeometry()));
}

void StickyNote::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each new size needs a new mask, because the rounded path follows the window's size.
    _update_shape();
    if (toolbar_visible()) {
        _position_toolbar();
        _toolbar->raise();
    }
}
