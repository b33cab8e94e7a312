#pragma once

#include <stdexcept>

#include "services/settings.h"

// A settings store whose system autostart entry can never be written.
class FailingAutostartSettings : public Settings {
protected:
    void write_autostart_entry(bool) override { throw std::runtime_error("access denied"); }
};
