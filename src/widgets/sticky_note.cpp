/*
 * Runs one note window. The constructor builds the header, editor and grip, loads the record into
 * them and only then connects textChanged, so each later edit marks the window unsaved and
 * restarts a single-shot save timer. Writes go through _write_record, which first folds the
 * editor's HTML (only when edited) and the window's geometry into _note via current_record, then
 * hands _note to the store. A failed write starts a retry timer, and a record missing from the
 * store is signalled to the owner. Formatting and opacity changes write at once through
 * _write_change, while follow_store shows changes made elsewhere only when nothing local is
 * pending.
 */
#include "widgets/sticky_note.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "common/note_document.h"
#include "database/database.h"
#include "logging_config.h"
#include "services/settings.h"
#include "widgets/app_icon.h"
#include "widgets/dialogs.h"
#include "widgets/editor_menu.h"
#include "widgets/header_button.h"
#include "widgets/note_body.h"
#include "widgets/note_editor.h"
#include "widgets/note_grips.h"
#include "widgets/screen_colormap.h"
#include "widgets/search_window.h"
#include "widgets/slim_scroll_bar.h"
#include "widgets/spoken_name.h"
#include "widgets/toolbar.h"
#include "widgets/window_shape.h"

namespace {

const ModuleLogger logger{"widgets.sticky_note"};

}  // namespace

// Without shared settings the window owns a Settings of its own, so _settings is non-null
// everywhere below. The editor must exist before _load_note, which shows the content and then
// connects textChanged.
StickyNote::StickyNote(Note record, NoteStore& note_store, Settings* shared_settings,
                       QWidget* parent)
    : QWidget(parent), _note(std::move(record)), _store(note_store), _settings(shared_settings) {
    if (_settings == nullptr) {
        _own_settings = std::make_unique<Settings>();
        _settings = _own_settings.get();
    }
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    // A note takes the focus when it is activated, never by appearing: notes restored at the
    // start leave the focus where the user has it. Under X each focus change between windows
    // of two colour maps also makes the server visit every window on the display, which at a
    // thousand notes was most of the start (see also use_screen_colormap).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    if (!note_window_icon().isNull()) setWindowIcon(note_window_icon());
    _build_ui();
    // Each edit restarts this single-shot timer, so the write comes save_delay_ms after the last
    // keystroke rather than after the first.
    _save_timer = new QTimer(this);
    _save_timer->setSingleShot(true);
    _save_timer->setInterval(_settings->save_delay_ms());
    connect(_save_timer, &QTimer::timeout, this, &StickyNote::save_note);
    // Independent of the typing timer: later keystrokes restart that one but leave a pending retry
    // where it is.
    _retry_timer = new QTimer(this);
    _retry_timer->setSingleShot(true);
    _retry_timer->setInterval(SAVE_RETRY_MS);
    connect(_retry_timer, &QTimer::timeout, this, &StickyNote::save_note);
    _load_note();
}

// Defined here, where Settings is a complete type, as the std::unique_ptr member needs for its
// deleter.
StickyNote::~StickyNote() = default;

void StickyNote::_build_ui() {
    auto* layout = new QVBoxLayout(this);
    // With CONTENT_MARGIN 12 the top margin is 10 and the bottom one is BOTTOM_MARGIN, 6, which
    // keeps the grip close to the bottom edge.
    layout->setContentsMargins(CONTENT_MARGIN, CONTENT_MARGIN - 2, CONTENT_MARGIN, BOTTOM_MARGIN);
    layout->setSpacing(0);
    _build_header();
    layout->addWidget(_header);

    _editor = new NoteEditor(this);
    _editor->setObjectName(QStringLiteral("editor"));
    _editor->setAccessibleName(QStringLiteral("Текст заметки"));
    _editor->setAcceptRichText(true);
    _editor->setFrameShape(QFrame::NoFrame);
    // Together with the transparent Base colour set in _apply_editor_background, this leaves the
    // painted body visible under the text.
    _editor->viewport()->setAutoFillBackground(false);
    for (QScrollBar* bar : {_editor->verticalScrollBar(), _editor->horizontalScrollBar()}) {
        make_slim(bar);
        // Like the header, an arrow of its own rather than the note's last cursor.
        bar->setCursor(Qt::ArrowCursor);
    }
    _apply_editor_background();
    _editor->setFontPointSize(_note.font_size);
    // A custom menu lets _show_context_menu translate Qt's standard menu before showing it.
    _editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(_editor, &QTextEdit::customContextMenuRequested, this, &StickyNote::_show_context_menu);
    layout->addWidget(_editor, 1);

    _resize_handle = make_resize_grip(this);
    layout->addWidget(_resize_handle, 0, Qt::AlignBottom | Qt::AlignRight);

    // Tracking makes move events arrive with no button held, which the hover cursor over the edge
    // bands needs. The editor and its viewport cover most of the window, so their events are
    // filtered here to find the bands inside them.
    setMouseTracking(true);
    _editor->setMouseTracking(true);
    _editor->viewport()->setMouseTracking(true);
    _editor->installEventFilter(this);
    _editor->viewport()->installEventFilter(this);
}

void StickyNote::_build_header() {
    _header = make_header_bar(this);
    _header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(_header);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    const auto make_button = [this](const QString& object_name, const QString& glyph,
                                    const QString& tooltip, int pixel_size, bool bold,
                                    int padding) {
        auto* button = new HeaderButton(glyph, pixel_size, bold, padding, _header);
        button->setObjectName(object_name);
        button->setToolTip(tooltip);
        // Said instead of the glyph.
        button->setAccessibleName(tooltip);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    auto* toggle_button = make_button(QStringLiteral("toggleButton"), QStringLiteral("•••"),
                                      QStringLiteral("Панель оформления"), 14, false, 4);
    auto* new_button = make_button(QStringLiteral("newButton"), QStringLiteral("+"),
                                   QStringLiteral("Новая заметка"), 16, true, 6);
    auto* close_button = make_button(QStringLiteral("closeButton"), QStringLiteral("×"),
                                     QStringLiteral("Скрыть"), 16, false, 4);
    row->addWidget(toggle_button);
    row->addWidget(new_button);
    row->addStretch();
    row->addWidget(close_button);
    connect(toggle_button, &QPushButton::clicked, this, &StickyNote::toggle_toolbar);
    connect(new_button, &QPushButton::clicked, this, &StickyNote::new_note_requested);
    connect(close_button, &QPushButton::clicked, this, &StickyNote::hide_note);
}

// The toolbar is filled from the record before its signals are connected, so any signal its
// setters emit reaches none of this window's slots and writes nothing.
Toolbar* StickyNote::toolbar() {
    if (_toolbar != nullptr) return _toolbar;
    _toolbar = new Toolbar(this);
    _toolbar->setFixedSize(_toolbar->sizeHint());
    _toolbar->setWindowOpacity(1.0);
    _toolbar->hide();
    _show_note_in_toolbar();
    connect(_toolbar, &Toolbar::background_color_selected, this, &StickyNote::set_background_color);
    connect(_toolbar, &Toolbar::text_color_selected, this, &StickyNote::set_text_color);
    connect(_toolbar, &Toolbar::font_size_changed, this, &StickyNote::set_font_size);
    connect(_toolbar, &Toolbar::bold_toggled, this, &StickyNote::set_bold);
    connect(_toolbar, &Toolbar::opacity_changed, this, &StickyNote::set_opacity);
    connect(_toolbar, &Toolbar::delete_requested, this, &StickyNote::confirm_delete);
    connect(_toolbar, &Toolbar::dismissed, this, &StickyNote::_dismiss_toolbar);
    _toolbar->set_translucent(_translucent);
    return _toolbar;
}

bool StickyNote::toolbar_visible() const {
    return _toolbar != nullptr && _toolbar->isVisible();
}

void StickyNote::_show_note_in_toolbar() {
    _toolbar->set_current_colors(QColor(_note.background_color), QColor(_note.text_color));
    // nearbyint rather than truncation: 0.29 * 100 is 28.999999999999996 in double, which would
    // truncate to 28; rounded, it shows 29.
    _toolbar->set_opacity_value(static_cast<int>(std::nearbyint(_note.opacity * 100)));
    // A size outside the field's range shows as the nearer limit; the record keeps it.
    _toolbar->set_font_size_value(_note.font_size);
    _toolbar->set_bold_checked(_note.bold);
}

void StickyNote::_apply_editor_background() {
    QColor text(_note.text_color);
    // The fallback colours only the palette; the record keeps its stored text.
    if (!text.isValid()) text = QColor(DEFAULT_TEXT_COLOR);
    // The note's body shows through the editor; its text and scroll bars take the note's colour.
    QPalette colours = _editor->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
        colours.setColor(role, text);
    }
    colours.setColor(QPalette::Base, Qt::transparent);
    _editor->setPalette(colours);
}

void StickyNote::_load_note() {
    setGeometry(_note.x, _note.y, _note.width, _note.height);
    _show_content();
    // A stored opacity outside [MIN_OPACITY, 1] is brought inside, for example 0.05 to 0.2 or 1.5
    // to 1.0. The record takes the clamped value and writes it with its next save.
    _note.opacity = std::clamp(_note.opacity, MIN_OPACITY, 1.0);
    setWindowOpacity(_note.opacity);
    // Applied after the content, so text typed at the cursor takes the record's colour, size and
    // weight.
    _apply_typing_format();
    // Connected last, so that loading never schedules a save.
    connect(_editor, &QTextEdit::textChanged, this, &StickyNote::_text_edited);
}

void StickyNote::_apply_typing_format() {
    QTextCharFormat format;
    format.setForeground(QColor(_note.text_color));
    format.setFontPointSize(_note.font_size);
    format.setFontWeight(_note.bold ? QFont::Bold : QFont::Normal);
    _editor->mergeCurrentCharFormat(format);
}

void StickyNote::_show_content() {
    _editor->show_note_html(_note.content);
    // Clearing the flag keeps the record's own content, not the editor's re-serialised HTML, until
    // the user edits.
    _text_changed = false;
    _update_spoken_title();
}

void StickyNote::_update_spoken_title() {
    setAccessibleName(note_spoken_name(_editor->document()));
}

std::optional<markup::Excess> StickyNote::markup_excess() const {
    return _editor->note_document()->excess();
}

// With a 1000 ms delay, keystrokes at 0, 400 and 900 ms give one write at about 1900 ms. The
// spoken title is refreshed on every keystroke, and note_spoken_name keeps that cheap by reading
// only the first lines.
void StickyNote::_text_edited() {
    _update_spoken_title();
    _text_changed = true;
    _unsaved = true;
    _save_timer->start();
}

void StickyNote::set_save_delay(int milliseconds) {
    // A pending write stays pending and is counted again from now with the new delay. An idle
    // timer stays idle, so changing the delay never writes by itself.
    const bool pending = _save_timer->isActive();
    _save_timer->setInterval(milliseconds);
    if (pending) _save_timer->start();
}

int StickyNote::save_delay() const {
    return _save_timer->interval();
}

bool StickyNote::save_pending() const {
    return _save_timer->isActive();
}

void StickyNote::save_note() {
    // Nothing is written when the window holds no change, so hiding or closing an untouched note
    // leaves the store alone.
    if (!_unsaved) return;
    _write_record("Failed to save note id=" + _id_text(),
                  "Save skipped, database closed (note id=" + _id_text() + ")");
}

const Note& StickyNote::current_record() {
    // toHtml runs only when the text was edited since the last fold; clearing the flag lets later
    // calls reuse that HTML. The geometry is always read from the window.
    if (_text_changed) {
        _note.content = _editor->toHtml();
        _text_changed = false;
    }
    _note.x = x();
    _note.y = y();
    _note.width = width();
    _note.height = height();
    return _note;
}

void StickyNote::follow_store(const Note& stored) {
    // Skipped while local changes are pending or the user is dragging, so the store's values never
    // overwrite what the user is doing. The stored place becomes the note's own, so any remembered
    // _home is dropped.
    if (_unsaved || moving() || resizing() || stored == _note) return;
    const bool new_content = stored.content != _note.content;
    _note = stored;
    _home.reset();
    _show_record();
    if (new_content) {
        // Shown, not typed: nothing to write.
        const QSignalBlocker quiet(_editor);
        _show_content();
    }
    // Re-applied because the stored colour, size or weight may differ from what the cursor types
    // with.
    _apply_typing_format();
    // A hidden note is put on a screen by its next showEvent instead.
    if (isVisible()) _ensure_on_screen();
}

void StickyNote::stored_as(qint64 id) {
    _note.id = id;
    // Only edits not yet folded into the record stay unsaved. The retry stops because the store
    // now holds the note.
    _unsaved = _text_changed;
    _retry_timer->stop();
}

void StickyNote::_show_record() {
    setGeometry(_note.x, _note.y, _note.width, _note.height);
    _note.opacity = std::clamp(_note.opacity, MIN_OPACITY, 1.0);
    setWindowOpacity(_note.opacity);
    _apply_editor_background();
    if (_toolbar != nullptr) _show_note_in_toolbar();
    _repaint_note();
}

std::string StickyNote::_id_text() const {
    // Text for log messages; a record never stored has no id yet.
    return _note.id ? std::to_string(*_note.id) : std::string("None");
}

void StickyNote::_write_record(const std::string& failure_message,
                               const std::string& closed_message) {
    // Every write takes all the window holds: a move never writes an older text than it shows.
    current_record();
    // On a closed database, failure_message is logged when closed_message is empty, and
    // closed_message at debug level otherwise. In either case _unsaved is left as it was and no
    // retry starts.
    try {
        _store.save_note(_note);
        _unsaved = false;
        _retry_timer->stop();
    } catch (const DatabaseClosedError& error) {
        if (closed_message.empty()) {
            log_exception(*logger, failure_message, error);
        } else {
            logger->debug(closed_message);
        }
    } catch (const NoteMissingError&) {
        // Not a failure to try again: the note must be stored anew, or it is lost.
        _unsaved = true;
        Q_EMIT missing_from_store(this);
    } catch (const std::exception& error) {
        log_exception(*logger, failure_message, error);
        // The record keeps the newest values; they are written again at the next change, when
        // the retry timer fires and when the program ends.
        _unsaved = true;
        _retry_timer->start();
    }
}

void StickyNote::hide_note() {
    // Written before hiding, so a hidden note never keeps a change only in its pending timer.
    save_note();
    hide();
}

void StickyNote::confirm_delete() {
    // With confirmation off, the request goes out at once; with it on, any answer but Yes keeps
    // the note.
    if (_settings->confirm_delete() &&
        dialogs::ask_yes_no(this, QStringLiteral("Удалить заметку"),
                            QStringLiteral("Удалить эту заметку безвозвратно?")) !=
            QMessageBox::Yes) {
        return;
    }
    Q_EMIT delete_requested(this);
}

void StickyNote::_show_context_menu(QPoint position) {
    // Owned here, so the menu is deleted once exec returns.
    std::unique_ptr<QMenu> menu(_editor->createStandardContextMenu());
    translate_context_menu(menu.get());
    menu->exec(_editor->viewport()->mapToGlobal(position));
}

int StickyNote::highlight(const QString& query, bool regex) {
    return apply_highlight(_editor, query, regex);
}

void StickyNote::clear_highlight() {
    _editor->setExtraSelections({});
}

void StickyNote::reveal() {
    // A note already shown gets no show event, yet it may hang almost wholly off the screens:
    // it is brought back the way a show brings it.
    if (isVisible()) _ensure_on_screen();
    // Activation and focus come after show and raise, so the keyboard lands in the editor of a
    // window that is on top.
    show();
    raise();
    activateWindow();
    _editor->setFocus();
}

void StickyNote::paintEvent(QPaintEvent*) {
    // Colour text that is no colour (a hand-edited record) paints the default background
    // rather than a black note.
    QColor background(_note.background_color);
    if (!background.isValid()) background = QColor(DEFAULT_BACKGROUND);
    QPainter painter(this);
    // The third argument is true exactly when the window was made without a translucent surface.
    painter.drawPixmap(
        0, 0,
        note_body_image(size(), background, !testAttribute(Qt::WA_TranslucentBackground),
                        devicePixelRatioF()));
}

bool StickyNote::event(QEvent* event) {
    // This runs whenever a native window is made or replaced, so each new one gets the screen
    // colour map.
    if (event->type() == QEvent::WinIdChange) use_screen_colormap(this);
    return QWidget::event(event);
}

void StickyNote::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _ensure_on_screen();
    _position_toolbar();
}

void StickyNote::hideEvent(QHideEvent* event) {
    // The toolbar is hidden together with its note.
    if (_toolbar != nullptr) _toolbar->hide();
    QWidget::hideEvent(event);
}

void StickyNote::close_saved() {
    // Read by closeEvent, which then skips its own save.
    _closing_saved = true;
    close();
}

void StickyNote::closeEvent(QCloseEvent* event) {
    if (!_closing_saved) save_note();
    QWidget::closeEvent(event);
    // Accepted in every case, so the close is never refused.
    event->accept();
}

void StickyNote::set_opacity(int percent) {
    // A percent of 35 becomes 0.35. Unlike a loaded record, the value is not clamped here.
    _note.opacity = percent / 100.0;
    setWindowOpacity(_note.opacity);
    if (_toolbar != nullptr) _toolbar->set_opacity_value(percent);
    _write_change();
}

void StickyNote::_write_change() {
    // Setting the flag makes save_note write even when no text changed. A pending typing save is
    // taken along, because the write folds in the edited HTML. When that timer fires after a
    // successful write, save_note finds nothing unsaved and returns.
    _unsaved = true;
    save_note();
}

void StickyNote::set_translucent(bool translucent) {
    _translucent = translucent;
    // The visual is chosen when the native window is made: a window without translucency needs
    // no 32-bit surface of its own in the X server. One made already keeps its visual, and the
    // mask alone keeps its corners clean.
    if (!testAttribute(Qt::WA_WState_Created)) {
        setAttribute(Qt::WA_TranslucentBackground, translucent);
    }
    // Redone in both cases, because whether the window is cut depends on whether translucency is
    // shown now.
    _update_shape();
    if (_toolbar != nullptr) _toolbar->set_translucent(translucent);
}

bool StickyNote::_shows_translucency() const {
    return _translucent && testAttribute(Qt::WA_TranslucentBackground);
}

void StickyNote::_update_shape() {
    cut_window_to(this, !_shows_translucency(), note_body_path(size()));
}

void StickyNote::_repaint_note() {
    // repaint paints each surface at once, before the layers are raised again.
    repaint();
    _header->repaint();
    _editor->repaint();
    _editor->viewport()->repaint();
    _restore_content_layers();
}

void StickyNote::_restore_content_layers() {
    // Each raise puts the widget above its siblings, so the header ends uppermost, then the grip,
    // then the editor.
    for (QWidget* layer : {static_cast<QWidget*>(_editor), _resize_handle, _header}) {
        layer->raise();
        layer->update();
    }
    if (toolbar_visible()) {
        _position_toolbar();
        _toolbar->raise();
        _toolbar->update();
    }
    _editor->viewport()->update();
}
