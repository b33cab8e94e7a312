#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

// Whether the screen shows per-pixel translucency now. On X11 that takes a compositing manager
// (the owner of the _NET_WM_CM_S0 selection); other systems always compose.
bool translucency_available();

// Tells when a compositing manager starts or stops. Qt has no signal for it: on X11 the X server
// reports each change of the selection's owner (XFixes), so nothing runs while nothing changes;
// other systems always compose.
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

    bool _available;
    // The X event that reports a new owner of the selection; 0 while nothing is watched.
    std::uint8_t _owner_event = 0;
    std::uint32_t _selection = 0;
};
