#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include "platform/window_system.h"

// Whether the screen shows per-pixel translucency now (platform::translucency_available).
bool translucency_available();

// Tells when a compositing manager starts or stops, which Qt has no signal for; the platform's
// watch reads the display's events as Qt receives them.
class TranslucencyWatch : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TranslucencyWatch(QObject* parent = nullptr);

    bool available() const { return _available; }

Q_SIGNALS:
    void changed(bool available);

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    void _set_available(bool available);

    platform::CompositorWatch _compositor;
    bool _available;
};
