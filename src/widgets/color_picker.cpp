#include "widgets/color_picker.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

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

// Every rule names the widget it is for: a rule for a whole class would also reach the
// colour dialog that the picker opens as its child and turn it black.
const QString POPUP_STYLE = QStringLiteral(
    "QDialog#colorPopup { background: transparent; }"
    "QFrame#popupFrame { background: #fbfbfc; border: 1px solid rgba(0,0,0,120); "
    "border-radius: 10px; }");

}  // namespace

QPushButton* make_swatch(const QString& color) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("swatch"));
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
    setObjectName(QStringLiteral("picker"));
    setStyleSheet(PICKER_STYLE);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 9, 10, 10);
    layout->setSpacing(8);

    title_label = new QLabel(title, this);
    title_label->setObjectName(QStringLiteral("pickerTitle"));
    layout->addWidget(title_label);

    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    for (qsizetype i = 0; i < swatches.size(); ++i) {
        const QString& color = swatches[i];
        QPushButton* swatch = make_swatch(color);
        grid->addWidget(swatch, static_cast<int>(i / GRID_COLUMNS),
                        static_cast<int>(i % GRID_COLUMNS));
        connect(swatch, &QPushButton::clicked, this, [this, color] { _choose_swatch(color); });
        _swatches.emplace_back(color.toLower(), swatch);
    }
    layout->addLayout(grid);

    custom_button = new QPushButton(QStringLiteral("Свой цвет…"), this);
    custom_button->setObjectName(QStringLiteral("customButton"));
    custom_button->setCursor(Qt::PointingHandCursor);
    custom_button->setToolTip(QStringLiteral("Выбрать произвольный цвет"));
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
    }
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
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), _for_text(for_text) {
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

    picker = for_text ? new ColorPicker(frame, QStringLiteral("Цвет текста"), TEXT_SWATCHES)
                      : new ColorPicker(frame, QStringLiteral("Цвет фона"), BACKGROUND_SWATCHES);
    frame_layout->addWidget(picker);
    setStyleSheet(POPUP_STYLE);

    connect(picker, &ColorPicker::color_selected, this, &ColorPopup::_pass_on);
}

void ColorPopup::set_current(const QColor& color) {
    picker->set_current(color);
}

void ColorPopup::_pass_on(const QColor& color) {
    Q_EMIT color_selected(color);
    close();
}
