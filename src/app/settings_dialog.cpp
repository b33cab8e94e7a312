/*
 * Builds the settings dialog: general options (autostart, delete confirmation, save delay), the
 * defaults for new notes (colours, font size, size) and one shortcut field per hotkey action. The
 * constructor stacks these sections in a scrolling body, gives the widgets fixed object names,
 * sizes the dialog to the screen and then fills every field from Settings. On OK, _accept checks
 * the hotkeys first, then changes autostart, then writes the other settings and keeps the checked
 * hotkeys for result_shortcuts; Cancel writes nothing. ColorButton opens a ColorPopup palette
 * beside itself and reports the colour picked there.
 */
#include "app/settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "logging_config.h"
#include "platform/autostart.h"
#include "services/hotkeys.h"
#include "services/settings.h"
#include "widgets/color_names.h"
#include "widgets/color_picker.h"
#include "widgets/dialogs.h"
#include "widgets/focus_ring.h"
#include "widgets/hotkey_edit.h"
#include "widgets/toolbar.h"

namespace {

// Used by run_logged in _accept to record a failed autostart change.
const ModuleLogger logger{"app.settings_dialog"};

const QString BOX_TITLE = QStringLiteral("Настройки");
const QString GREY_HINT_STYLE = QStringLiteral("color: #666666; font-size: 11px;");
constexpr int COLOR_BUTTON_HEIGHT = 24;
constexpr int SIZE_ROW_SPACING = 6;
// Matches the 5px border-radius in set_color's style sheet, so the focus ring follows the button's
// rounded corners.
constexpr int COLOR_BUTTON_RADIUS = 5;
// Room for the window manager's title bar and frame, which the dialog's own height leaves out.
constexpr int WINDOW_FRAME_ALLOWANCE = 48;

// Turns an action name into its label for the duplicate warning; a name not in HOTKEY_ACTIONS is
// returned unchanged.
QString display_name(const QString& name) {
    for (const HotkeyActionRow& action : HOTKEY_ACTIONS) {
        if (action.name == name) return action.label.toString();
    }
    return name;
}

// Shared setup for every spin box in the dialog: an inclusive range, the arrow step and a unit
// suffix.
QSpinBox* spin_box(QWidget* parent, IntRange range, int step, const QString& suffix) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(range.low, range.high);
    spin->setSingleStep(step);
    spin->setSuffix(suffix);
    return spin;
}

}  // namespace

ColorButton::ColorButton(bool for_text, QWidget* parent)
    : QPushButton(parent), _for_text(for_text) {
    // The width of 64 holds only until a caller sets its own, as _note_grid does with the field
    // column's width; the height stays fixed.
    setFixedSize(64, COLOR_BUTTON_HEIGHT);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &ColorButton::_choose);
}

// color.name() gives "#rrggbb", so a colour such as #ffcc00 shows the tooltip "#FFCC00", while
// screen readers get a spoken name instead of the hex code.
void ColorButton::set_color(const QColor& color) {
    _color = color;
    // Scoped to this button: a rule for every push button would also dress the buttons of the
    // palette it opens, and of the colour dialog opened from there.
    setStyleSheet(QStringLiteral("ColorButton { background: %1; border: 1px solid "
                                 "rgba(0,0,0,110); border-radius: 5px; }")
                      .arg(color.name()));
    setToolTip(color.name().toUpper());
    setAccessibleDescription(spoken_color_name(color));
}

void ColorButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    // Drawn after the default painting, so the ring lies on top of the styled background.
    paint_focus_ring(this, COLOR_BUTTON_RADIUS);
}

ColorPopup* ColorButton::popup() const {
    return _popup;
}

// Each click creates a new palette parented to this button; _popup tracks the latest one so that
// _on_selected can close it.
void ColorButton::_choose() {
    auto* palette = new ColorPopup(this, _for_text);
    palette->set_current(_color);
    connect(palette, &ColorPopup::color_selected, this, &ColorButton::_on_selected);
    _popup = palette;
    palette->show_beside(this);
}

// The button shows the colour before color_changed is emitted, so a listener that reads the button
// sees the new value.
void ColorButton::_on_selected(const QColor& color) {
    set_color(color);
    Q_EMIT color_changed(color);
    if (_popup != nullptr) _popup->close();
}

SettingsDialog::SettingsDialog(Settings& settings, QWidget* parent)
    : QDialog(parent), _settings(settings) {
    setWindowTitle(BOX_TITLE);
    setMinimumWidth(380);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(APP_NAME, this));
    layout->addLayout(_left_aligned(_general_block()));
    layout->addWidget(_separator(this));
    layout->addWidget(new QLabel(QStringLiteral("Новая заметка"), this));
    layout->addLayout(_left_aligned(_note_grid()));
    _note_hint = _grey_hint(QStringLiteral("Относится только к новым заметкам."));
    layout->addWidget(_note_hint);
    layout->addWidget(_separator(this));
    layout->addWidget(new QLabel(QStringLiteral("Горячие клавиши"), this));
    layout->addLayout(_left_aligned(_hotkey_grid()));
    _hint =
        _grey_hint(QStringLiteral("Клавиша назначается при фокусе в поле. Backspace — снять. Нужен "
                                  "модификатор: Ctrl, Alt, Shift или Win."));
    _hint->setWordWrap(true);
    layout->addWidget(_hint);
    layout->addStretch();
    // Runs only after the three blocks and both hints exist, because its table holds pointers to
    // all of those widgets.
    _name_fields();

    // The fields scroll so the dialog can be shorter than its content on a small screen; the
    // buttons stay outside the scroll area and remain visible.
    _fields = new QScrollArea(this);
    _fields->setObjectName(QStringLiteral("fields"));
    _fields->setWidget(body);
    _fields->setWidgetResizable(true);
    _fields->setFrameShape(QFrame::NoFrame);
    _fields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No stop of its own for Tab: it scrolls to each field that takes the focus.
    _fields->setFocusPolicy(Qt::NoFocus);
    _build_buttons();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(_fields, 1);
    outer->addWidget(_buttons);
    // Needs _buttons built and the outer layout set, because it reads their size hints and the
    // layout's margins and spacing.
    _fit_to_screen();

    // Fields are filled only after the layout exists; any later change is written back to Settings
    // only through _accept.
    _autostart->setChecked(settings.autostart_enabled());
    _confirm_delete->setChecked(settings.confirm_delete());
    _save_delay_spin->setValue(settings.save_delay_ms());
    _show_note_settings(settings.note_defaults());
    _show_shortcuts(settings.hotkeys());
}

QLayout* SettingsDialog::_general_block() {
    // The wording of the autostart box depends on whether autostart goes through Windows or
    // through the desktop's login session.
    _autostart = new QCheckBox(platform::autostart_is_windows()
                                   ? QStringLiteral("Запускать вместе с Windows")
                                   : QStringLiteral("Запускать при входе в систему"),
                               this);
    _confirm_delete = new QCheckBox(QStringLiteral("Спрашивать при удалении"), this);
    _confirm_delete->setToolTip(
        QStringLiteral("Показывать запрос перед удалением заметки.\nУдаление безвозвратное, "
                       "поэтому по умолчанию запрос включён."));

    _save_delay_spin = spin_box(this, SAVE_DELAY_RANGE, 100, QStringLiteral(" мс"));
    _save_delay_spin->setFixedWidth(FIELD_COLUMN_WIDTH);
    _save_delay_spin->setToolTip(
        QStringLiteral("Пауза после последнего нажатия клавиши. Пока печатаешь без остановки, "
                       "запись не идёт — она начинается, когда перестанешь печатать."));
    auto* delay_row = new QHBoxLayout;
    delay_row->addWidget(_field_label(QStringLiteral("Сохранять текст через:"), _save_delay_spin));
    delay_row->addWidget(_save_delay_spin);
    delay_row->addStretch();

    auto* block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->addWidget(_autostart);
    block->addWidget(_confirm_delete);
    block->addLayout(delay_row);
    return block;
}

// The width row also holds the height spin box, which has no label of its own, so _size_spins
// gives it an accessible name directly.
QLayout* SettingsDialog::_note_grid() {
    _background_button = new ColorButton(false, this);
    _text_button = new ColorButton(true, this);
    for (ColorButton* button : {_background_button, _text_button}) {
        button->setFixedWidth(FIELD_COLUMN_WIDTH);
    }
    _font_size_spin = spin_box(this, FONT_SIZE_RANGE, 1, QStringLiteral(" пт"));
    _font_size_spin->setFixedWidth(FIELD_COLUMN_WIDTH);
    std::tie(_width_spin, _height_spin) = _size_spins(this);

    auto* grid = new QGridLayout;
    grid->addWidget(_field_label(QStringLiteral("Цвет фона:"), _background_button), 0, 0);
    grid->addWidget(_background_button, 0, 1);
    grid->addWidget(_field_label(QStringLiteral("Цвет текста:"), _text_button), 1, 0);
    grid->addWidget(_text_button, 1, 1);
    grid->addWidget(_field_label(QStringLiteral("Размер шрифта:"), _font_size_spin), 2, 0);
    grid->addWidget(_font_size_spin, 2, 1);
    grid->addWidget(_field_label(QStringLiteral("Ширина заметки:"), _width_spin), 3, 0);
    grid->addLayout(_size_row(_width_spin, _height_spin), 3, 1);
    return grid;
}

QLayout* SettingsDialog::_hotkey_grid() {
    auto* grid = new QGridLayout;
    for (const HotkeyActionRow& action : HOTKEY_ACTIONS) {
        auto* edit = new HotkeyEdit(this);
        edit->setObjectName(action.name);
        // The row equals the number of edits already added, so grid rows, _edits and
        // HOTKEY_ACTIONS share one order; _validated_hotkeys relies on that order to focus the
        // right field.
        const int row = static_cast<int>(_edits.size());
        grid->addWidget(_field_label(action.label.toString() + u':', edit), row, 0);
        grid->addWidget(edit, row, 1);
        _edits.emplace_back(action.name, edit);
    }
    return grid;
}

// Fixed Latin object names, independent of the Russian captions, give each field a stable handle.
void SettingsDialog::_name_fields() {
    const std::pair<QWidget*, const char*> named[] = {
        {_autostart, "autostart"},       {_confirm_delete, "confirmDelete"},
        {_save_delay_spin, "saveDelay"}, {_background_button, "backgroundColor"},
        {_text_button, "textColor"},     {_font_size_spin, "fontSize"},
        {_width_spin, "noteWidth"},      {_height_spin, "noteHeight"},
        {_note_hint, "noteHint"},        {_hint, "hotkeyHint"},
    };
    for (const auto& [widget, name] : named) widget->setObjectName(QLatin1String(name));
}

// The label becomes the field's buddy, and the field's accessible name is the label text without
// its trailing colon: "Цвет фона:" names the button "Цвет фона".
QLabel* SettingsDialog::_field_label(const QString& text, QWidget* field) {
    auto* label = new QLabel(text, this);
    label->setFixedWidth(LABEL_COLUMN_WIDTH);
    label->setBuddy(field);
    QString name = text;
    if (name.endsWith(u':')) name.chop(1);
    field->setAccessibleName(name);
    return label;
}

void SettingsDialog::_fit_to_screen() {
    // The scroll area's own hint does not cover the whole body, so the height is raised to at
    // least body plus buttons plus the outer margins and the spacing between them.
    const QSize natural = sizeHint().expandedTo(
        QSize(0, _fields->widget()->sizeHint().height() + _buttons->sizeHint().height() +
                     layout()->contentsMargins().top() + layout()->contentsMargins().bottom() +
                     layout()->spacing()));
    // For example, a screen with 768 available pixels leaves a room of 720; a natural height of
    // 800 then gives a 720-pixel-high dialog whose body scrolls.
    const int room = screen()->availableGeometry().height() - WINDOW_FRAME_ALLOWANCE;
    if (natural.height() <= room) {
        resize(natural);
        return;
    }
    // Wider by the scroll bar that now shows, so that no field is squeezed.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _fields);
    resize(natural.width() + bar, room);
}

QLabel* SettingsDialog::_grey_hint(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setStyleSheet(GREY_HINT_STYLE);
    return label;
}

void SettingsDialog::_build_buttons() {
    _buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    _buttons->setObjectName(QStringLiteral("buttons"));
    _buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    _buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QPushButton* defaults = _buttons->button(QDialogButtonBox::RestoreDefaults);
    defaults->setText(QStringLiteral("По умолчанию"));
    connect(_buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::_accept);
    connect(_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Restore Defaults does not close the dialog, so it is handled through its own clicked signal
    // instead of accepted or rejected.
    connect(defaults, &QPushButton::clicked, this, &SettingsDialog::_restore_defaults);
}

void SettingsDialog::_show_note_settings(const NoteDefaults& values) {
    // Note colours are held as colour strings in NoteDefaults and converted to QColor only for the
    // buttons.
    _background_button->set_color(QColor(values.background_color));
    _text_button->set_color(QColor(values.text_color));
    _font_size_spin->setValue(values.font_size);
    _width_spin->setValue(values.width);
    _height_spin->setValue(values.height);
}

void SettingsDialog::_show_shortcuts(const QMap<QString, QString>& shortcuts) {
    // An action missing from the map gets an empty string from QMap::value, which leaves its field
    // empty.
    for (const auto& [action, edit] : _edits) edit->set_shortcut(shortcuts.value(action));
}

// The raw texts of the fields, neither normalised nor checked for duplicates.
QMap<QString, QString> SettingsDialog::shortcuts() const {
    QMap<QString, QString> texts;
    for (const auto& [action, edit] : _edits) texts.insert(action, edit->shortcut());
    return texts;
}

NoteDefaults SettingsDialog::note_settings() const {
    // The order must follow NoteDefaults' members: background, text, font size, width, height, as
    // in _show_note_settings.
    return {_background_button->color().name(), _text_button->color().name(),
            _font_size_spin->value(), _width_spin->value(), _height_spin->value()};
}

int SettingsDialog::save_delay_ms() const {
    return _save_delay_spin->value();
}

QMap<QString, QString> SettingsDialog::result_shortcuts() const {
    // After a successful OK, the normalised, checked map; before that, or after Cancel, whatever
    // the fields hold now.
    return _values.value_or(shortcuts());
}

// Only the fields change; nothing is written until OK. The autostart box is left as it is.
void SettingsDialog::_restore_defaults() {
    QMap<QString, QString> default_shortcuts;
    for (const HotkeyActionRow& action : HOTKEY_ACTIONS) {
        default_shortcuts.insert(action.name, action.default_shortcut);
    }
    _show_shortcuts(default_shortcuts);
    _show_note_settings(NoteDefaults{});
    _confirm_delete->setChecked(true);
    _save_delay_spin->setValue(DEFAULT_SAVE_DELAY_MS);
}

std::optional<QMap<QString, QString>> SettingsDialog::_validated_hotkeys() {
    // Compared in canonical form, so two spellings of one combination count as a duplicate.
    std::vector<std::pair<QString, QString>> normalised;
    for (const auto& [action, edit] : _edits) {
        const QString text = edit->shortcut();
        try {
            // An empty field means no shortcut and is kept empty rather than normalised.
            normalised.emplace_back(action, text.isEmpty() ? QString() : normalise_shortcut(text));
        } catch (const HotkeyError& error) {
            // The first shortcut that fails to normalise stops the check, shows the error and
            // takes the focus to its field.
            dialogs::warn(this, BOX_TITLE, error.message());
            edit->setFocus();
            return std::nullopt;
        }
    }
    QMap<QString, QString> values;
    // Each non-empty shortcut is searched for among the entries before it; with fields normalising
    // to X, empty and X, the third finds the first, and the warning names the first and third
    // actions.
    for (std::size_t later = 0; later < normalised.size(); ++later) {
        const auto& [action, shortcut] = normalised[later];
        values.insert(action, shortcut);
        if (shortcut.isEmpty()) continue;
        const auto earlier =
            std::find_if(normalised.begin(), normalised.begin() + later,
                         [&](const auto& entry) { return entry.second == shortcut; });
        if (earlier == normalised.begin() + later) continue;
        dialogs::warn(this, BOX_TITLE,
                      QStringLiteral("Комбинация %1 назначена дважды: «%2» и «%3».")
                          .arg(shortcut, display_name(earlier->first), display_name(action)));
        // Index `later` in normalised is the same field in _edits, since both were built in one
        // pass over _edits.
        _edits[later].second->setFocus();
        return std::nullopt;
    }
    return values;
}

void SettingsDialog::_accept() {
    // Hotkeys are checked before anything is written, so a rejected shortcut leaves every setting
    // as it was and the dialog stays open.
    const std::optional<QMap<QString, QString>> hotkeys = _validated_hotkeys();
    if (!hotkeys) return;
    const bool wanted_autostart = _autostart->isChecked();
    // Autostart is the only write that can fail, so it goes first; on failure the dialog stays
    // open and the other settings are not written.
    if (wanted_autostart != _settings.autostart_enabled()) {
        const bool changed = run_logged(*logger, "Failed to change autostart",
                                        [&] { _settings.set_autostart(wanted_autostart); });
        if (!changed) {
            dialogs::warn(this, BOX_TITLE, QStringLiteral("Не удалось изменить автозапуск."));
            return;
        }
    }
    _settings.set_confirm_delete(_confirm_delete->isChecked());
    _settings.set_save_delay_ms(save_delay_ms());
    _settings.set_note_defaults(note_settings());
    // Set before accept(), so that result_shortcuts returns the checked map once the dialog's exec
    // returns.
    _values = *hotkeys;
    accept();
}

// The trailing stretch keeps the block at its natural width against the left edge instead of
// spreading it across the dialog.
QHBoxLayout* SettingsDialog::_left_aligned(QLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addLayout(layout);
    row->addStretch();
    return row;
}

std::pair<QSpinBox*, QSpinBox*> SettingsDialog::_size_spins(QWidget* parent) {
    QSpinBox* width = spin_box(parent, NOTE_SIZE_RANGE, 10, QStringLiteral(" пт"));
    width->setToolTip(QStringLiteral("Ширина новой заметки в пикселях."));
    QSpinBox* height = spin_box(parent, NOTE_SIZE_RANGE, 10, QStringLiteral(" пт"));
    height->setToolTip(QStringLiteral("Высота новой заметки в пикселях."));
    // The height spin box has no label of its own, so it gets its accessible name here; the width
    // spin box is named by its field label.
    height->setAccessibleName(QStringLiteral("Высота заметки"));
    return {width, height};
}

QHBoxLayout* SettingsDialog::_size_row(QSpinBox* width, QSpinBox* height) {
    // Both spin boxes keep their natural width, which shows the widest value with its unit
    // whole; the row reaches past the field column above it rather than cut them.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(SIZE_ROW_SPACING);
    row->addWidget(width);
    // The "×" label shares the spin boxes' parent, so it belongs to the same dialog as the fields
    // beside it.
    row->addWidget(new QLabel(QStringLiteral("×"), width->parentWidget()));
    row->addWidget(height);
    row->addStretch();
    return row;
}

// A sunken horizontal line between the dialog's sections.
QFrame* SettingsDialog::_separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
