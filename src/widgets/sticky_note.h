#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "common/markup_scan.h"
#include "models/note.h"
#include "widgets/note_editor.h"

class NoteStore;
class Settings;
class Toolbar;
class QMenu;
class QPainterPath;
class QTextCharFormat;
class QTimer;

// The edges of a note window: how far the resize bands reach into it, and the direction bits of
// the edges and corners under the pointer.
namespace note_edges {
inline constexpr int EDGE = 10;
inline constexpr int WEST = 1;
inline constexpr int EAST = 2;
inline constexpr int NORTH = 4;
inline constexpr int SOUTH = 8;

// The edges (direction bits) under a point in window coordinates.
int hit_test_dirs(QPoint point, int width, int height);
// The resize cursor for direction bits, or none (the default arrow).
std::optional<Qt::CursorShape> cursor_for_dirs(int dirs);
}  // namespace note_edges

// One note on the desktop: a frameless, translucent window that paints a rounded body in the
// note's colour, edits its rich text and writes its record a short pause after typing and at
// once after everything else.
class StickyNote : public QWidget {
    Q_OBJECT

public:
    static constexpr int CONTENT_MARGIN = 12;
    static constexpr int BOTTOM_MARGIN = CONTENT_MARGIN / 2;
    static constexpr int MIN_WIDTH = 180;
    static constexpr int MIN_HEIGHT = 120;
    static constexpr double MIN_OPACITY = 0.2;
    // How soon a write that failed is tried again.
    static constexpr int SAVE_RETRY_MS = 3000;

    StickyNote(Note note, NoteStore& store, Settings* settings = nullptr,
               QWidget* parent = nullptr);
    ~StickyNote() override;

    // The record as the window last wrote or read it.
    const Note& record() const { return _note; }
    // The note's text: what the user types, and the HTML the record takes.
    NoteEditor* editor() const { return _editor; }

    // The formatting toolbar, built the first time it is needed: most notes never open it,
    // and building it for every note would slow the start with hundreds of notes.
    Toolbar* toolbar();
    bool toolbar_visible() const;

    // Writes what the store lacks: the record with the editor's HTML (when the text was edited)
    // and the window's geometry, when anything changed since the last write. Never throws.
    void save_note();
    // The record as the window would write it now: the editor's HTML (when edited) and its place.
    const Note& current_record();
    // Shows what the store holds after another program changed the note, unless the window holds
    // changes of its own that the store lacks: those are written at their time and win.
    void follow_store(const Note& stored);
    // The store keeps the note under a new id (another program had deleted it): the window holds
    // nothing unsaved any more.
    void stored_as(qint64 id);
    void set_save_delay(int milliseconds);
    int save_delay() const;
    bool save_pending() const;
    // Whether the window holds changes that the store lacks: typing in its pause, or a write
    // that failed.
    bool unsaved() const { return _unsaved; }
    // The limit the note's markup goes past, so that it shows its text without formatting (the
    // stored content stays as it is until the user edits the text).
    std::optional<markup::Excess> markup_excess() const;
    void hide_note();
    // Closes the window without writing its record again: for the end of the program, right
    // after every note was saved (or the user gave up on saving). A second write of every note
    // took seconds with thousands of notes, while the session's end was waiting.
    void close_saved();
    void confirm_delete();
    int highlight(const QString& query, bool regex = false);
    void clear_highlight();
    void reveal();

    // Moving and resizing.
    void begin_move(QPoint global_point);
    bool moving() const { return _drag_offset.has_value(); }
    void move_to(QPoint global_point);
    bool finish_move();
    void begin_resize(QPoint global_point, int dirs = note_edges::SOUTH | note_edges::EAST);
    bool resizing() const { return _resize.has_value(); }
    void apply_resize(QPoint global_point);
    bool finish_resize();
    // The screens changed while the note is shown: it is put back on one unless the user is
    // moving or resizing it.
    void screens_changed();

    // Opacity and formatting.
    void set_opacity(int percent);
    // Translucent, the window's corners show the desktop through them; where the screen cannot
    // show translucency (no compositing manager) the window is cut to its rounded shape instead.
    void set_translucent(bool translucent);
    void set_background_color(const QColor& color);
    void set_text_color(const QColor& color);
    void set_font_size(int points);
    void set_bold(bool bold);
    void toggle_toolbar();

Q_SIGNALS:
    void delete_requested(StickyNote* window);
    void new_note_requested();
    // A write found the note no longer stored: another program deleted it.
    void missing_from_store(StickyNote* window);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ResizeState {
        QRect start_geometry;
        QPoint start_point;
        int dirs;
    };

    void _build_ui();
    void _build_header();
    void _show_note_in_toolbar();
    void _load_note();
    void _apply_editor_background();
    void _show_content();
    void _update_spoken_title();
    // Escape in the toolbar: it closes and the keyboard returns to the text.
    void _dismiss_toolbar();
    void _show_record();
    // The format of the text typed next: the record's colour, size and weight.
    void _apply_typing_format();
    void _text_edited();
    // Writes a change that is not the text's (a colour, the opacity) at once.
    void _write_change();
    void _show_context_menu(QPoint position);
    // Writes the record as it stands (without copying the editor's content). A closed
    // database is logged at debug level with `closed_message` when one is given.
    void _write_record(const std::string& failure_message, const std::string& closed_message = {});
    std::string _id_text() const;
    int _hit_test(QPoint window_point) const;
    QPoint _to_window_pos(QObject* source, QPoint point) const;
    void _ensure_on_screen();
    // Puts the window at `place`; when that is not what the record holds, the record takes it
    // and is written (without the editor's content).
    void _place_and_write(const QRect& place);
    void _update_hover_cursor(QPoint window_point, Qt::CursorShape fallback, bool unset_fallback);
    // Whether the corners are left to the desktop now: asked for, and the window was made with
    // a translucent surface.
    bool _shows_translucency() const;
    void _update_shape();
    void _repaint_note();
    void _restore_content_layers();
    void _merge_format(const QTextCharFormat& format, bool whole_note = true);
    void _refresh_picker_current();
    void _position_toolbar();

    Note _note;
    NoteStore& _store;
    Settings* _settings;
    std::unique_ptr<Settings> _own_settings;
    QWidget* _header = nullptr;
    NoteEditor* _editor = nullptr;
    Toolbar* _toolbar = nullptr;
    QWidget* _resize_handle = nullptr;
    QTimer* _save_timer = nullptr;
    QTimer* _retry_timer = nullptr;
    bool _unsaved = false;
    // The editor's text differs from the record's content: the record takes the editor's HTML
    // at the next write. Content that was never edited is written back as it was read.
    bool _text_changed = false;
    bool _closing_saved = false;
    bool _translucent = true;
    std::optional<QPoint> _drag_offset;
    std::optional<ResizeState> _resize;
    // The note's own place while the program keeps it elsewhere because no screen showed it.
    std::optional<QRect> _home;
};
