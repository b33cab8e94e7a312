#pragma once

#include "app/startup.h"

// A guard that answers as another running instance would, and notes its release.
class FakeGuard final : public InstanceGuard {
public:
    FakeGuard(bool running, bool* closed) : _running(running), _closed(closed) {}
    bool is_running() const override { return _running; }
    void close() override { *_closed = true; }

private:
    bool _running;
    bool* _closed;
};
