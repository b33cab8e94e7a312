#pragma once

#include <QLatin1StringView>
#include <QStringView>
#include <array>
#include <cstddef>

#include "platform/command_channel.h"

// The commands a system-wide hotkey may run.
enum class HotkeyAction { new_note, toggle_visibility, search };

// An action's row: its name (the settings key), the name the settings dialog shows, the text of
// its tray entry, its default shortcut, and the command it runs, the same one another start of
// the program hands over (pinvora --new-note …).
struct HotkeyActionRow {
    HotkeyAction action;
    QLatin1StringView name;
    QStringView label;
    QStringView menu_text;
    QLatin1StringView default_shortcut;
    platform::Command command;
};

// Every action, in the order of registration and display everywhere.
inline constexpr std::array<HotkeyActionRow, 3> HOTKEY_ACTIONS{{
    {HotkeyAction::new_note, QLatin1StringView("new_note"), u"Новая заметка", u"+ Новая заметка",
     QLatin1StringView("Ctrl+Shift+N"), platform::Command::new_note},
    {HotkeyAction::toggle_visibility, QLatin1StringView("toggle_visibility"),
     u"Показать/скрыть все", u"Показать/скрыть все", QLatin1StringView("Ctrl+Shift+H"),
     platform::Command::toggle_notes},
    {HotkeyAction::search, QLatin1StringView("search"), u"Поиск по заметкам", u"Поиск по заметкам",
     QLatin1StringView("Ctrl+Shift+F"), platform::Command::search},
}};

constexpr const HotkeyActionRow& hotkey_action(HotkeyAction action) {
    return HOTKEY_ACTIONS[static_cast<std::size_t>(action)];
}

// The row of the action that runs `command`; null for a command no hotkey runs (quit).
constexpr const HotkeyActionRow* hotkey_action_running(platform::Command command) {
    for (const HotkeyActionRow& row : HOTKEY_ACTIONS) {
        if (row.command == command) return &row;
    }
    return nullptr;
}

static_assert(hotkey_action(HotkeyAction::new_note).action == HotkeyAction::new_note &&
                  hotkey_action(HotkeyAction::toggle_visibility).action ==
                      HotkeyAction::toggle_visibility &&
                  hotkey_action(HotkeyAction::search).action == HotkeyAction::search,
              "HOTKEY_ACTIONS is indexed by its actions");
