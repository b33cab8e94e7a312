/*
 * Gives Qt's accessibility layer interfaces for palette widgets, chosen purely by object name. A
 * factory, installed once per process, turns the widget named LIST_NAME into a plain List and each
 * widget named ITEM_NAME into a SwatchItem. A SwatchItem reports its selected state from the
 * swatch's "current" property and offers a press action that clicks the button.
 * announce_swatch_selection only asks readers to re-read that state; the value itself comes from
 * SwatchItem::state().
 */
#include "widgets/swatch_accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace {

const QString LIST_NAME = QStringLiteral("swatchList");
const QString ITEM_NAME = QStringLiteral("swatch");

// The property is compared as text, so an unset property reads as empty and counts as not current;
// a bool true converts to "true" and counts.
bool is_current(const QWidget* swatch) {
    return swatch->property("current").toString() == QStringLiteral("true");
}

class SwatchItem final : public QAccessibleWidget {
public:
    explicit SwatchItem(QWidget* swatch) : QAccessibleWidget(swatch, QAccessible::ListItem) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Read on every query, not stored, so the item is as fresh as the property.
        state.selected = is_current(widget());
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        // A swatch that is not a QAbstractButton accepts the press action and does nothing.
        if (auto* button = qobject_cast<QAbstractButton*>(widget())) button->click();
    }
};

// The class name is ignored. Returning null leaves the object to Qt's other factories and built-in
// interfaces.
QAccessibleInterface* swatch_interface(const QString& /*class_name*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    if (widget->objectName() == ITEM_NAME) return new SwatchItem(widget);
    if (widget->objectName() == LIST_NAME) return new QAccessibleWidget(widget, QAccessible::List);
    return nullptr;
}

}  // namespace

void install_swatch_accessibility() {
    // A function-local static is initialised once, even across threads, so repeated calls never
    // install the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(swatch_interface);
        return true;
    }();
    Q_UNUSED(installed);
}

void announce_swatch_selection(QWidget* swatch) {
    // With no assistive technology listening, no event is built.
    if (!QAccessible::isActive()) return;
    // Only the selected flag is marked as changed; readers then fetch its new value from the
    // swatch's interface.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(swatch, changed);
    QAccessible::updateAccessibility(&event);
}
