/*
 * Builds a note's formatting panel, a two-row grid of fixed-height controls, plus the swatch
 * button, trash icon and palette placement it uses. Each user action on a control is re-emitted as
 * one of Toolbar's signals, while the set_ methods push the note's state back in with those
 * signals blocked. The two colour buttons open a ColorPopup parented to the toolbar, and _popup
 * tracks at most one of them: opening another, hiding the toolbar or the palette's destruction
 * clears it. The panel paints its own rounded body on a translucent background, and
 * set_translucent masks the window to that shape when the screen cannot blend the corners.
 */
#include "widgets/toolbar.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHideEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "models/note.h"
#include "services/placement.h"
#include "services/settings.h"
#include "widgets/color_names.h"
#include "widgets/color_picker.h"
#include "widgets/focus_ring.h"
#include "widgets/window_shape.h"

namespace {

// Every rule is for the toolbar's own controls, its direct children: a rule for a whole class
// would also reach the palettes it opens, the colour dialog they open and the tooltips.
const QString TOOLBAR_STYLE = QStringLiteral(
    "Toolbar { color: #1f1f1f; }"
    "Toolbar > QPushButton { color: #1f1f1f; background: #ffffff; "
    "border: 1px solid rgba(0,0,0,95); border-radius: 5px; padding: 0 6px; font-size: 12px; }"
    "Toolbar > QPushButton:hover { background: #f0f0f2; border-color: #1a1a1a; }"
    "Toolbar > QPushButton:pressed { background: #e2e2e6; }"
    "Toolbar > QPushButton:checked { background: #ffe07a; border: 1px solid #a97c00; }"
    "Toolbar > QPushButton:focus { border: 2px solid #111111; }"
    "Toolbar > QPushButton#boldButton { font-weight: 700; font-size: 13px; padding: 0; }"
    "Toolbar > QPushButton#fontMinus, Toolbar > QPushButton#fontPlus { font-size: 14px; "
    "font-weight: 700; padding: 0; }"
    "Toolbar > QPushButton#deleteButton { background: #c0392b; border: 1px solid #8e2a1e; "
    "padding: 0; }"
    "Toolbar > QPushButton#deleteButton:hover { background: #d64534; border-color: #6f2117; }"
    "Toolbar > QPushButton#deleteButton:pressed { background: #a52f23; }"
    "Toolbar > QPushButton#deleteButton:focus { background: #c0392b; border: 2px solid #111111; }"
    "Toolbar > QSpinBox, Toolbar > QLabel { color: #1f1f1f; font-size: 12px; }"
    "Toolbar > QSpinBox { background: #ffffff; border: 1px solid rgba(0,0,0,95); "
    "border-radius: 5px; padding: 0 4px; min-width: 36px; }"
    "Toolbar > QSlider::groove:horizontal { height: 4px; background: #d6d6d9; "
    "border-radius: 2px; }"
    "Toolbar > QSlider::handle:horizontal { width: 12px; margin: -4px 0; background: #ffffff; "
    "border: 1px solid #6f6f6f; border-radius: 6px; }"
    "Toolbar > QSlider::handle:horizontal:focus { background: #111111; border: 2px solid #111111; }"
    "Toolbar > QSlider::sub-page:horizontal { background: #c99a00; border-radius: 2px; }");

// Set on the spin box itself; zero-size arrow sub-controls together with NoButtons leave only the
// number field, and the minus and plus buttons step it instead.
const QString SPIN_STYLE = QStringLiteral(
    "QSpinBox { background: #ffffff; border: 1px solid rgba(0,0,0,95); border-radius: 5px; "
    "font-size: 13px; padding: 0 4px; min-width: 36px; }"
    "QSpinBox:focus { border: 2px solid #111111; }"
    "QSpinBox::up-button, QSpinBox::down-button { width: 0; height: 0; }");

// The frame's radius is SwatchButton::RADIUS, so it lines up with the inner patch that paintEvent
// draws with RADIUS - 2.
const QString SWATCH_STYLE =
    QStringLiteral(
        "QPushButton#swatchBackdrop { padding: 0; border: 1px solid rgba(0,0,0,110); "
        "border-radius: %1px; background: #ffffff; }"
        "QPushButton#swatchBackdrop:hover { border-color: #1a1a1a; }")
        .arg(SwatchButton::RADIUS);

// Scoped to the button: bare declarations would also draw its tooltip, white on white for a
// white text colour.
const QString TEXT_BUTTON_STYLE = QStringLiteral(
    "QPushButton#textColorButton { color: %1; font-weight: 700; font-size: 13px; padding: 0; "
    "background: #ffffff; border: 1px solid rgba(0,0,0,95); border-radius: 5px; }"
    "QPushButton#textColorButton:focus { border: 2px solid #111111; }");

QPainterPath rounded_path(QRectF rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Every toolbar button: its tooltip, which is also what a screen reader says, a fixed size of
// the bar's height, the pointing hand.
template <typename Button>
Button* fit_button(Button* button, const QString& tooltip, int width) {
    // Templated on the button type so that a SwatchButton comes back as SwatchButton*, which the
    // constructor stores as such.
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(width, Toolbar::BTN_H);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The object name is what TOOLBAR_STYLE's #id selectors match.
QPushButton* make_button(const QString& text, const QString& object_name, const QString& tooltip,
                         int width, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    return fit_button(button, tooltip, width);
}

// For example, 55 gives "55%".
QString percent_text(int percent) {
    return QStringLiteral("%1%").arg(percent);
}

}  // namespace

// adjustSize comes first because popup_position is given the popup's laid-out size. The screen is
// looked up at the top centre of the anchor's window: a window at x 100, y 50 and 300 wide gives
// the point (250, 50). With no screen found, the popup is shown without a height limit or a
// position of its own.
void place_popup(QWidget* popup, QWidget* anchor) {
    popup->adjustSize();
    const QWidget* panel = anchor->window();
    const QRect panel_rect = panel->geometry();
    QScreen* screen =
        screen_at_or_primary(QPoint(panel_rect.x() + panel_rect.width() / 2, panel_rect.y()));
    if (screen == nullptr) {
        popup->show();
        return;
    }
    const QRect area = screen->availableGeometry();
    popup->setMaximumHeight(popup_max_height(area));
    popup->move(
        popup_position(popup->size(), panel_rect, anchor->mapToGlobal(QPoint(0, 0)).y(), area));
    popup->show();
}

// Drawn in a transparent 16×16 image as three antialiased rounded rectangles; the colour string is
// parsed by QColor.
QIcon trash_icon(const QString& color) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(color));
    painter.drawRoundedRect(QRectF(2, 3, 12, 2), 1, 1);  // lid
    painter.drawRoundedRect(QRectF(5, 1, 6, 2), 1, 1);   // handle
    painter.drawRoundedRect(QRectF(3, 6, 10, 9), 1, 1);  // can
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// The object name is the selector SWATCH_STYLE targets; the sheet is set on this button alone.
SwatchButton::SwatchButton(QWidget* parent)
    : QPushButton(parent), _color(QColor(DEFAULT_BACKGROUND)) {
    setObjectName(QStringLiteral("swatchBackdrop"));
    setStyleSheet(SWATCH_STYLE);
}

void SwatchButton::set_swatch_color(const QColor& color) {
    _color = color;
    update();
}

// The base class first paints the styled white frame. The patch is inset 3.5 px on each side, so a
// 40×24 button gets a 33×17 patch at radius 4. The painter is ended before paint_focus_ring
// because a widget can have only one active painter, and the ring is drawn last so it sits on top.
void SwatchButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(rounded_path(QRectF(3.5, 3.5, width() - 7, height() - 7), RADIUS - 2), _color);
    painter.end();
    paint_focus_ring(this, RADIUS);
}

// A frameless tool window. A styled and translucent background lets paintEvent leave the corners
// outside the rounded body unpainted, so they show through where the screen composites.
Toolbar::Toolbar(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    // The sheet's direct-child selectors keep it off palettes, dialogs and tooltips opened from
    // here.
    setStyleSheet(TOOLBAR_STYLE);

    // The background swatch is 40 wide; the other buttons are BTN_H square.
    _background_button = fit_button(new SwatchButton(this), QStringLiteral("Цвет фона"), 40);
    connect(_background_button, &QPushButton::clicked, this, &Toolbar::_choose_background);
    grid->addWidget(_background_button, 0, 0);

    _text_color_button = make_button(QStringLiteral("A"), QStringLiteral("textColorButton"),
                                     QStringLiteral("Цвет текста"), BTN_H, this);
    connect(_text_color_button, &QPushButton::clicked, this, &Toolbar::_choose_text_color);
    grid->addWidget(_text_color_button, 0, 1);

    auto* font_minus = make_button(QStringLiteral("−"), QStringLiteral("fontMinus"),
                                   QStringLiteral("Уменьшить текст"), BTN_H, this);
    grid->addWidget(font_minus, 0, 2);

    _font_size_spin = new QSpinBox(this);
    _font_size_spin->setObjectName(QStringLiteral("fontSize"));
    // The range is set before the value because QSpinBox clamps setValue to its current range.
    _font_size_spin->setRange(FONT_SIZE_RANGE.low, FONT_SIZE_RANGE.high);
    _font_size_spin->setValue(DEFAULT_FONT_SIZE);
    _font_size_spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    _font_size_spin->setAlignment(Qt::AlignCenter);
    _font_size_spin->setContentsMargins(0, 0, 0, 0);
    _font_size_spin->setStyleSheet(SPIN_STYLE);
    _font_size_spin->setToolTip(QStringLiteral("Размер шрифта"));
    _font_size_spin->setAccessibleName(QStringLiteral("Размер шрифта, пт"));
    _font_size_spin->setFixedSize(40, BTN_H);
    // Typed values, stepDown and stepUp all go out through this one connection. At a limit, a step
    // changes nothing and emits nothing.
    connect(_font_size_spin, &QSpinBox::valueChanged, this, &Toolbar::font_size_changed);
    connect(font_minus, &QPushButton::clicked, _font_size_spin, &QSpinBox::stepDown);
    grid->addWidget(_font_size_spin, 0, 3);

    auto* font_plus = make_button(QStringLiteral("+"), QStringLiteral("fontPlus"),
                                  QStringLiteral("Увеличить текст"), BTN_H, this);
    connect(font_plus, &QPushButton::clicked, _font_size_spin, &QSpinBox::stepUp);
    grid->addWidget(font_plus, 0, 4);

    _bold_button = make_button(QStringLiteral("B"), QStringLiteral("boldButton"),
                               QStringLiteral("Жирный"), BTN_H, this);
    // toggled fires on programmatic setChecked too, which is why set_bold_checked blocks signals.
    _bold_button->setCheckable(true);
    connect(_bold_button, &QPushButton::toggled, this, &Toolbar::bold_toggled);
    grid->addWidget(_bold_button, 0, 5);

    auto* delete_button = make_button(QString(), QStringLiteral("deleteButton"),
                                      QStringLiteral("Удалить заметку"), BTN_H + 4, this);
    delete_button->setIcon(trash_icon());
    delete_button->setIconSize(QSize(12, 12));
    connect(delete_button, &QPushButton::clicked, this, &Toolbar::delete_requested);
    grid->addWidget(delete_button, 0, 6);

    auto* opacity_title = new QLabel(QStringLiteral("Прозрачность"), this);
    opacity_title->setToolTip(QStringLiteral("Прозрачность заметки"));
    // At least 82 wide, and never narrower than its text in the styled font (the label's size
    // hint polishes it first): the expanding slider beside it would squeeze it to its minimum.
    opacity_title->setMinimumWidth(std::max(82, opacity_title->sizeHint().width()));
    // The label spans columns 0–1, under the two colour buttons.
    grid->addWidget(opacity_title, 1, 0, 1, 2);

    _opacity_slider = new QSlider(Qt::Horizontal, this);
    _opacity_slider->setObjectName(QStringLiteral("opacitySlider"));
    // The lowest opacity a user can pick is 20 percent.
    _opacity_slider->setRange(20, 100);
    _opacity_slider->setValue(100);
    _opacity_slider->setToolTip(QStringLiteral("Прозрачность"));
    _opacity_slider->setAccessibleName(QStringLiteral("Прозрачность заметки"));
    _opacity_slider->setAccessibleDescription(
        QStringLiteral("Сколько видно заметку, в процентах: 100 — не просвечивает"));
    opacity_title->setBuddy(_opacity_slider);
    _opacity_slider->setFocusPolicy(Qt::StrongFocus);
    _opacity_slider->setMinimumWidth(60);
    _opacity_slider->setMaximumWidth(110);
    _opacity_slider->setFixedHeight(BTN_H);
    // Qt calls slots in the order they were connected, so the percentage label changes before
    // opacity_changed reaches listeners.
    connect(_opacity_slider, &QSlider::valueChanged, this, &Toolbar::_update_opacity_label);
    connect(_opacity_slider, &QSlider::valueChanged, this, &Toolbar::opacity_changed);
    // The slider spans columns 2–4 and the percentage label columns 5–6, matching the first row's
    // seven columns.
    grid->addWidget(_opacity_slider, 1, 2, 1, 3);

    _opacity_label = new QLabel(percent_text(100), this);
    _opacity_label->setObjectName(QStringLiteral("opacityLabel"));
    _opacity_label->setMinimumWidth(34);
    _opacity_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(_opacity_label, 1, 5, 1, 2);

    // The defaults also set _current_background and _current_text, which the palettes are opened
    // with. The size is then fixed to the finished layout's hint, and set_translucent's mask is
    // cut to that size.
    set_background_color(QColor(DEFAULT_BACKGROUND));
    set_text_color(QColor(DEFAULT_TEXT_COLOR));
    setFixedSize(sizeHint());
}

Toolbar::~Toolbar() {
    // The palettes are destroyed by QWidget's destructor, after this class is gone; they must
    // not call back into it then.
    for (ColorPopup* palette : findChildren<ColorPopup*>(Qt::FindDirectChildrenOnly)) {
        // Only direct children are searched, which is where _open_popup parents every palette.
        // Dropping the destroyed connection keeps _forget_popup from running on a half-destroyed
        // toolbar.
        disconnect(palette, &QObject::destroyed, this, nullptr);
    }
}

// Only the button's look, tooltip and name change, so no signal is emitted. The tooltip shows the
// upper-case hex, for example "#FFE07A", while the accessible name uses spoken_color_name.
void Toolbar::set_background_color(const QColor& color) {
    _background_button->set_swatch_color(color);
    _background_button->setToolTip(QStringLiteral("Цвет фона — %1").arg(color.name().toUpper()));
    _background_button->setAccessibleName(
        QStringLiteral("Цвет фона: %1").arg(spoken_color_name(color)));
    _current_background = color;
}

void Toolbar::set_text_color(const QColor& color) {
    // The whole sheet is replaced each time, with %1 filled by QColor::name(), a lower-case
    // #rrggbb with no alpha.
    _text_color_button->setStyleSheet(TEXT_BUTTON_STYLE.arg(color.name()));
    _text_color_button->setToolTip(QStringLiteral("Цвет текста — %1").arg(color.name().toUpper()));
    _text_color_button->setAccessibleName(
        QStringLiteral("Цвет текста: %1").arg(spoken_color_name(color)));
    _current_text = color;
}

void Toolbar::set_current_colors(const QColor& background, const QColor& text) {
    set_background_color(background);
    set_text_color(text);
}

void Toolbar::set_bold_checked(bool checked) {
    // The blocker restores the button's previous blocking state when it leaves scope.
    const QSignalBlocker blocker(_bold_button);
    _bold_button->setChecked(checked);
}

void Toolbar::set_font_size_value(int points) {
    const QSignalBlocker blocker(_font_size_spin);
    // QSpinBox clamps the value to its range, so an out-of-range size shows as the nearer limit.
    _font_size_spin->setValue(points);
}

void Toolbar::set_opacity_value(int percent) {
    {
        // The inner scope ends the block before the label update. The label is then updated
        // directly because the blocked valueChanged cannot reach _update_opacity_label.
        const QSignalBlocker blocker(_opacity_slider);
        _opacity_slider->setValue(percent);
    }
    _update_opacity_label(percent);
}

void Toolbar::focus_first_control() {
    _background_button->setFocus(Qt::OtherFocusReason);
}

void Toolbar::_update_opacity_label(int percent) {
    _opacity_label->setText(percent_text(percent));
}

void Toolbar::_choose_background() {
    // false picks the background palette; the current colour is passed so the palette can mark it.
    _open_popup(_background_button, &Toolbar::background_color_selected, false,
                _current_background);
}

void Toolbar::_choose_text_color() {
    _open_popup(_text_color_button, &Toolbar::text_color_selected, true, _current_text);
}

// Closing the previous palette first keeps _popup to a single palette. forward is one of Toolbar's
// own signals, so the palette's choice is relayed signal to signal. The destroyed connection
// clears _popup so it never points at a deleted palette.
void Toolbar::_open_popup(QWidget* anchor, ColorSignal forward, bool for_text, const QColor& mark) {
    _close_popup();
    auto* palette = new ColorPopup(this, for_text);
    // An invalid colour leaves the palette with nothing marked.
    if (mark.isValid()) palette->set_current(mark);
    connect(palette, &ColorPopup::color_selected, this, forward);
    connect(palette, &QObject::destroyed, this, &Toolbar::_forget_popup);
    _popup = palette;
    palette->show_beside(anchor);
}

// _popup is cleared before close(), so any call back during the close finds it already null and
// returns at once.
void Toolbar::_close_popup() {
    if (_popup == nullptr) return;
    ColorPopup* palette = _popup;
    _popup = nullptr;
    palette->close();
}

void Toolbar::_forget_popup() {
    _popup = nullptr;
}

// Masking happens only when translucent is false; it uses the current size, which the constructor
// has already fixed.
void Toolbar::set_translucent(bool translucent) {
    cut_window_to(this, !translucent, rounded_body(size(), PANEL_RADIUS));
}

void Toolbar::keyPressEvent(QKeyEvent* event) {
    // A palette open over the toolbar takes its own Escape first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT dismissed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Toolbar::hideEvent(QHideEvent* event) {
    // No palette is left on screen once the toolbar is hidden.
    _close_popup();
    QWidget::hideEvent(event);
}

void Toolbar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // rounded_body insets its rectangle by half a pixel, so the 1 px outline falls on whole pixels
    // instead of being split across two.
    const QPainterPath panel = rounded_body(size(), PANEL_RADIUS);
    painter.fillPath(panel, QColor(QStringLiteral("#fafafa")));
    painter.setPen(QPen(QColor(0, 0, 0, 110), 1));
    painter.drawPath(panel);
}
