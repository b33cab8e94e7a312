#pragma once

#include <QMap>
#include <QSet>
#include <memory>

#include "platform/hotkey_backend.h"

// Registers every combination except the ones marked busy (held by "another program").
class FakeHotkeyBackend final : public platform::HotkeyBackend {
public:
    struct State {
        QSet<QPair<unsigned, unsigned>> busy;
        QSet<int> registered;
        // The combination (without the no-repeat flag) of each registered id.
        QMap<int, QPair<unsigned, unsigned>> combinations;

        // The id the system reports when the combination is pressed; 0 when it is not held.
        int id_of(unsigned modifiers, unsigned virtual_key) const {
            return combinations.key({modifiers, virtual_key}, 0);
        }
    };

    explicit FakeHotkeyBackend(std::shared_ptr<State> state) : _state(std::move(state)) {}

    bool register_hotkey(int id, unsigned modifiers, unsigned virtual_key,
                         unsigned long& error) override {
        if (_state->busy.contains({modifiers & ~0x4000u, virtual_key})) {
            error = 1409;
            return false;
        }
        _state->registered.insert(id);
        _state->combinations.insert(id, {modifiers & ~0x4000u, virtual_key});
        return true;
    }

    void unregister_hotkey(int id) override {
        _state->registered.remove(id);
        _state->combinations.remove(id);
    }

private:
    std::shared_ptr<State> _state;
};
