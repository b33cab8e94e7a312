#pragma once

#include <QObject>

// Whether the screen shows per-pixel translucency now. On X11 that takes a compositing manager
// (the owner of the _NET_WM_CM_S0 selection); other systems always compose.
bool translucency_available();

// Tells when a compositing manager starts or stops. Qt has no signal for it, so the selection
// owner is asked every few seconds: one round trip to the X server, nothing on other systems.
class TranslucencyWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int POLL_MS = 2000;

    explicit TranslucencyWatch(QObject* parent = nullptr);

    bool available() const { return _available; }

Q_SIGNALS:
    void changed(bool available);

private:
    void _poll();

    bool _available;
};
