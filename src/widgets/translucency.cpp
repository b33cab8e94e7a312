/*
 * Reports whether the display composites windows, and keeps TranslucencyWatch in step as that
 * changes. The watch starts from whether a compositor is running now. If the platform watch can
 * follow changes, every native event Qt receives passes through it. changed is emitted only when
 * availability actually flips.
 */
#include "widgets/translucency.h"

#include <QCoreApplication>

#include "logging_config.h"
#include "widgets/native_display.h"

namespace {

const ModuleLogger logger{"widgets.translucency"};

}  // namespace

bool translucency_available() {
    return platform::translucency_available(native_display());
}

TranslucencyWatch::TranslucencyWatch(QObject* parent)
    : QObject(parent), _compositor(native_display()), _available(_compositor.running()) {
    // A blind watch cannot see changes, so available() stays at its starting value.
    if (_compositor.blind())
        logger->warn("The X server has no XFixes: a compositor started later is not seen");
    if (_compositor.watching()) QCoreApplication::instance()->installNativeEventFilter(this);
}

bool TranslucencyWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    // An empty optional means the event says nothing about the compositor.
    if (const std::optional<bool> running = _compositor.changed_by(type.constData(), message))
        _set_available(*running);
    // Qt follows selections of its own through the same events.
    return false;
}

void TranslucencyWatch::_set_available(bool available) {
    // Repeated reports of the same state emit nothing.
    if (available == _available) return;
    _available = available;
    Q_EMIT changed(available);
}
