#pragma once

#include <QSet>
#include <memory>

#include "platform/hotkey_backend.h"

// Registers every combination except the ones marked busy (held by "another program").
class FakeHotkeyBackend final : public platform::HotkeyBackend {
public:
    struct State {
        QSet<QPair<unsigned, unsigned>> busy;
        QSet<int> registered;
    };

    explicit FakeHotkeyBackend(std::shared_ptr<State> state) : _state(std::move(state)) {}

    bool register_hotkey(int id, unsigned modifiers, unsigned virtual_key,
                         unsigned long& error) override {
        if (_state->busy.contains({modifiers & ~0x4000u, virtual_key})) {
            error = 1409;
            return false;
        }
        _state->registered.insert(id);
        return true;
    }

    void unregister_hotkey(int id) override { _state->registered.remove(id); }

private:
    std::shared_ptr<State> _state;
};
