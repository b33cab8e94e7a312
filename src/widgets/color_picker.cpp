#include "widgets/color_picker.h"

#include <QApplication>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/color_names.h"
#include "widgets/focus_ring.h"
#include "widgets/swatch_accessibility.h"
#include "widgets/toolbar.h"
#include "widgets/translucency.h"
#include "widgets/window_shape.h"

const QString PICKER_STYLE = QStringLiteral(
    "QWidget#picker { background: #fbfbfc; }"
    "QLabel#pickerTitle { color: #333333; font-size: 11px; font-weight: 600; padding: 0 0 2px 0; }"
    "QPushButton#swatch { border: 1px solid rgba(0,0,0,90); border-radius: 8px; padding: 0; }"
    "QPushButton#swatch:hover { border: 2px solid #1a1a1a; }"
    "QPushButton#swatch[current=\"true\"] { border: 2px solid #1a1a1a; }"
    "QPushButton#customButton { color: #222222; background: #ffffff; border: 1px solid "
    "rgba(0,0,0,110); border-radius: 8px; min-height: 28px; font-weight: 600; }"
    "QPushButton#customButton:hover { background: #f0f0f2; border-color: #1a1a1a; }"
    "QPushButton#customButton:pressed { background: #e4e4e8; }");

namespace {

constexpr int GRID_COLUMNS = 4;
constexpr int SWATCH_RADIUS = 8;
constexpr int POPUP_RADIUS = 10;

// A swatch paints its own focus mark: a border in the style sheet would vanish on a swatch of
// the same colour.
class SwatchCell final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        paint_focus_ring(this, SWATCH_RADIUS);
    }
};

// Whether `widget` is `ancestor` or lies inside it, across window boundaries (the colour dialog
// is a window of its own under the palette).
bool inside(const QWidget* widget, const QWidget* ancestor) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == ancestor) return true;
    }
    return false;
}

// Every rule names the widget it is for: a rule for a whole class would also reach the
// colour dialog that the picker opens as its child and turn it black.
const QString POPUP_STYLE = QStringLiteral(
    "QDialog#colorPopup { background: transparent; }"
    "QFrame#popupFrame { background: #fbfbfc; border: 1px solid rgba(0,0,0,120); "
    "border-radius: 10px; }");

}  // namespace

QPushButton* make_swatch(const QString& color) {
    auto* button = new SwatchCell;
    button->setObjectName(QStringLiteral("swatch"));
    button->setAccessibleName(spoken_color_name(QColor(color)));
    button->setAccessibleDescription(color.toUpper());
    button->setFixedSize(ColorPicker::SWATCH_SIZE, ColorPicker::SWATCH_SIZE);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(color.toUpper());
    // Scoped to the swatch itself: a bare declaration would also fill its tooltip, black on
    // black for the darkest text colour.
    button->setStyleSheet(QStringLiteral("QPushButton#swatch { background: %1; }").arg(color));
    return button;
}

ColorPicker::ColorPicker(QWidget* parent, const QString& title, const QStringList& swatches)
    : QWidget(parent) {
    install_swatch_accessibility();
    setObjectName(QStringLiteral("picker"));
    setStyleSheet(PICKER_STYLE);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 9, 10, 10);
    layout->setSpacing(8);

    auto* title_label = new QLabel(title, this);
    title_label->setObjectName(QStringLiteral("pickerTitle"));
    layout->addWidget(title_label);

    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("swatchList"));
    list->setAccessibleName(title);
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    for (qsizetype i = 0; i < swatches.size(); ++i) {
        const QString& color = swatches[i];
        QPushButton* swatch = make_swatch(color);
        swatch->setParent(list);
        grid->addWidget(swatch, static_cast<int>(i / GRID_COLUMNS),
                        static_cast<int>(i % GRID_COLUMNS));
        connect(swatch, &QPushButton::clicked, this, [this, color] { _choose_swatch(color); });
        _swatches.emplace_back(color.toLower(), swatch);
    }
    layout->addWidget(list);

    auto* custom_button = new QPushButton(QStringLiteral("Свой цвет…"), this);
    custom_button->setObjectName(QStringLiteral("customButton"));
    custom_button->setCursor(Qt::PointingHandCursor);
    custom_button->setToolTip(QStringLiteral("Выбрать произвольный цвет"));
    custom_button->setAccessibleName(QStringLiteral("Свой цвет"));
    custom_button->setAccessibleDescription(custom_button->toolTip());
    connect(custom_button, &QPushButton::clicked, this, &ColorPicker::_choose_custom);
    layout->addWidget(custom_button);
}

void ColorPicker::set_current(const QColor& color) {
    _current = color;
    const QString name = color.name();
    for (const auto& [swatch_color, button] : _swatches) {
        button->setProperty(
            "current", swatch_color == name ? QStringLiteral("true") : QStringLiteral("false"));
        // The property rule of the style sheet only applies once the button is polished again.
        button->style()->unpolish(button);
        button->style()->polish(button);
        announce_swatch_selection(button);
    }
}

QPushButton* ColorPicker::current_button() const {
    const QString name = _current ? _current->name() : QString();
    for (const auto& [swatch_color, button] : _swatches) {
        if (swatch_color == name) return button;
    }
    return nullptr;
}

QList<QPushButton*> ColorPicker::swatch_buttons() const {
    QList<QPushButton*> buttons;
    for (const auto& entry : _swatches) buttons.append(entry.second);
    return buttons;
}

QColor ColorPicker::ask_custom_color(const QColor& start) {
    return QColorDialog::getColor(start, this, QStringLiteral("Выбор цвета"));
}

void ColorPicker::_choose_swatch(const QString& color) {
    const QColor chosen(color);
    set_current(chosen);
    Q_EMIT color_selected(chosen);
}

void ColorPicker::_choose_custom() {
    const QColor chosen = ask_custom_color(_current.value_or(QColor(Qt::white)));
    if (!chosen.isValid()) return;  // cancelled
    set_current(chosen);
    Q_EMIT color_selected(chosen);
}

ColorPopup::ColorPopup(QWidget* parent, bool for_text)
    // A tool window rather than a popup: screen readers list only the program's other windows.
    // It closes as a popup would once the user turns to another window.
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), _for_text(for_text) {
    setObjectName(QStringLiteral("colorPopup"));
    // The transparent dialog background only shows as such on a translucent window; otherwise
    // the corners outside the rounded frame would be black.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The frame gives the frameless popup a visible rounded edge against the note behind it.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("popupFrame"));
    auto* frame_layout = new QVBoxLayout(frame);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    const QString title = for_text ? QStringLiteral("Цвет текста") : QStringLiteral("Цвет фона");
    _picker = new ColorPicker(frame, title, for_text ? TEXT_SWATCHES : BACKGROUND_SWATCHES);
    frame_layout->addWidget(_picker);
    setStyleSheet(POPUP_STYLE);
    setAccessibleName(title);

    connect(_picker, &ColorPicker::color_selected, this, &ColorPopup::_pass_on);
}

void ColorPopup::set_current(const QColor& color) {
    _picker->set_current(color);
}

void ColorPopup::show_beside(QWidget* anchor) {
    _anchor = anchor;
    place_popup(this, anchor);
    activateWindow();
    QPushButton* start = _picker->current_button();
    if (start == nullptr) start = _picker->swatch_buttons().constFirst();
    start->setFocus(Qt::PopupFocusReason);
}

void ColorPopup::done(int result) {
    QDialog::done(result);
    // Closed by a choice or by Escape, the keyboard goes back where the palette was opened; a
    // palette left for another window leaves the focus there.
    if (_leaving || _anchor.isNull()) return;
    _anchor->activateWindow();
    _anchor->setFocus(Qt::PopupFocusReason);
}

void ColorPopup::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow()) return;
    // Once the activation settled: the colour dialog opened from here is a window of its own.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || inside(QApplication::activeWindow(), this)) return;
        _leaving = true;
        close();
        _leaving = false;
    });
}

void ColorPopup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cut_window_to(this, !translucency_available(), rounded_body(size(), POPUP_RADIUS));
}

void ColorPopup::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!mask().isEmpty()) cut_window_to(this, true, rounded_body(size(), POPUP_RADIUS));
}

void ColorPopup::_pass_on(const QColor& color) {
    Q_EMIT color_selected(color);
    close();
}
