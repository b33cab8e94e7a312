#pragma once

#include <array>

namespace platform {

// Modifier flags and virtual-key codes of system-wide hotkeys, as the system's registration
// takes them. Spelled unlike the system headers' own macros (MOD_ALT, VK_F1, …), which would
// replace any C++ name written the same way.
inline constexpr unsigned MODIFIER_ALT = 0x0001;
inline constexpr unsigned MODIFIER_CONTROL = 0x0002;
inline constexpr unsigned MODIFIER_SHIFT = 0x0004;
inline constexpr unsigned MODIFIER_WIN = 0x0008;
// Added to every registration, so holding the combination down fires it once.
inline constexpr unsigned MODIFIER_NOREPEAT = 0x4000;

// A key that a hotkey may end in besides the letters and digits, whose codes are their own
// upper-case characters.
struct NamedKey {
    const char16_t* name;  // lower case, as shortcut texts are matched
    unsigned code;
    const char16_t* display;
};

inline constexpr std::array<NamedKey, 23> NAMED_KEYS{{
    {u"f1", 0x70, u"F1"},
    {u"f2", 0x71, u"F2"},
    {u"f3", 0x72, u"F3"},
    {u"f4", 0x73, u"F4"},
    {u"f5", 0x74, u"F5"},
    {u"f6", 0x75, u"F6"},
    {u"f7", 0x76, u"F7"},
    {u"f8", 0x77, u"F8"},
    {u"f9", 0x78, u"F9"},
    {u"f10", 0x79, u"F10"},
    {u"f11", 0x7A, u"F11"},
    {u"f12", 0x7B, u"F12"},
    {u"space", 0x20, u"Space"},
    {u"insert", 0x2D, u"Insert"},
    {u"delete", 0x2E, u"Delete"},
    {u"home", 0x24, u"Home"},
    {u"end", 0x23, u"End"},
    {u"pageup", 0x21, u"PageUp"},
    {u"pagedown", 0x22, u"PageDown"},
    {u"left", 0x25, u"Left"},
    {u"up", 0x26, u"Up"},
    {u"right", 0x27, u"Right"},
    {u"down", 0x28, u"Down"},
}};

}  // namespace platform
