/*
 * Reads and writes the user's preferences in a per-user QSettings store. Every stored value passes
 * through a small converter that returns a value only when it has the expected kind and range, so
 * each getter falls back to its default on anything else. Hotkeys live under "hotkeys/", new-note
 * properties under "note/", and the remaining flags at the top level. Switching autostart writes
 * the stored flag first and then the system entry, and undoes the flag if the entry fails.
 */
#include "services/settings.h"

#include <QColor>
#include <QCoreApplication>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "common/text.h"
#include "logging_config.h"
#include "models/note.h"
#include "platform/autostart.h"

// Only the five chosen properties are copied; every other field keeps the initial value of a
// default-constructed Note.
Note NoteDefaults::new_note() const {
    Note note;
    note.background_color = background_color;
    note.text_color = text_color;
    note.font_size = font_size;
    note.width = width;
    note.height = height;
    return note;
}

namespace {

const QString HOTKEYS_GROUP = QStringLiteral("hotkeys/");
const QString NOTE_GROUP = QStringLiteral("note/");
const QString CONFIRM_DELETE_KEY = QStringLiteral("confirm_delete");
const QString SAVE_DELAY_KEY = QStringLiteral("save_delay_ms");
const QString AUTOSTART_KEY = QStringLiteral("autostart");

const ModuleLogger logger{"services.settings"};

bool is_integer_type(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

bool is_text_type(const QVariant& value) {
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// A stored number or a text holding a decimal whole number; anything else is no number.
std::optional<int> whole_number(const QVariant& value) {
    // Stored numbers go through double, so a stored 12.0 counts as 12 while 12.5 is refused. Text
    // must parse as a base-10 whole number after trimming, so the text "12.0" is refused.
    double number = 0.0;
    if (is_integer_type(value) || value.typeId() == QMetaType::Double) {
        number = value.toDouble();
    } else if (is_text_type(value)) {
        bool ok = false;
        number = static_cast<double>(value.toString().trimmed().toLongLong(&ok, 10));
        if (!ok) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Example: 3000000000, stored or written as text, passes the conversion above but fails the
    // int bounds here and yields nothing.
    const bool fits = std::trunc(number) == number && number >= std::numeric_limits<int>::min() &&
                      number <= std::numeric_limits<int>::max();
    if (!fits) return std::nullopt;
    return static_cast<int>(number);
}

std::optional<int> whole_number_in(const QVariant& value, IntRange range) {
    const auto number = whole_number(value);
    if (number && range.contains(*number)) return number;
    return std::nullopt;
}

// A stored flag: a boolean, 0 or 1, or their usual spellings as text.
std::optional<bool> flag(const QVariant& value) {
    // Integers are compared through their text, so only 0 and 1 count as flags and 2 yields
    // nothing. Text is lowered first, so "TRUE" counts but "yes" does not.
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (is_integer_type(value) || is_text_type(value)) {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"1") return true;
        if (text == u"false" || text == u"0") return false;
    }
    return std::nullopt;
}

// Qt's own conversion to text; values that have no single text (lists, rectangles) fail.
std::optional<QString> text(const QVariant& value) {
    // The conversion works on a copy, so the caller's value is left as it was.
    QVariant converted = value;
    if (!converted.convert(QMetaType::fromType<QString>())) return std::nullopt;
    return converted.toString();
}

std::optional<QString> colour_text(const QVariant& value) {
    const auto colour = text(value);
    // Only names QColor recognises pass, such as "red" or "#ffcc00"; anything else keeps the
    // default.
    if (colour && QColor::isValidColorName(*colour)) return colour;
    return std::nullopt;
}

bool is_hotkey_action(const QString& name) {
    return std::any_of(HOTKEY_ACTIONS.begin(), HOTKEY_ACTIONS.end(),
                       [&name](const HotkeyActionRow& action) { return action.name == name; });
}

// Logs the exception being handled, whatever its kind.
void log_current_exception(const std::string& message) {
    // Rethrows the exception being handled, so this must only be called from inside a catch block;
    // with no active exception the bare throw ends the program.
    try {
        throw;
    } catch (const std::exception& error) {
        log_exception(*logger, message, error);
    } catch (...) {
        log_unknown_exception(*logger, message);
    }
}

}  // namespace

Settings::Settings()
    : _store(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME,
                                         APP_NAME)) {}

Settings::~Settings() = default;

QMap<QString, QString> Settings::hotkeys() const {
    QMap<QString, QString> enabled;
    for (const HotkeyActionRow& action : HOTKEY_ACTIONS) {
        const QString key = HOTKEYS_GROUP + action.name;
        const QString fallback = action.default_shortcut;
        // A missing key keeps the action's default shortcut.
        QString shortcut = fallback;
        if (_store->contains(key)) {
            // A stored empty text switches the action off; a value with no text at all
            // is damage and falls back to the default.
            const QVariant stored = _store->value(key);
            shortcut = stored.isNull() ? QString() : text(stored).value_or(fallback);
        }
        // A shortcut made only of spaces trims to empty and is left out, like a switched-off
        // action.
        shortcut = shortcut.trimmed();
        if (!shortcut.isEmpty()) enabled.insert(action.name, shortcut);
    }
    return enabled;
}

void Settings::set_hotkeys(const QMap<QString, QString>& shortcuts) {
    for (auto entry = shortcuts.cbegin(); entry != shortcuts.cend(); ++entry) {
        // Names outside HOTKEY_ACTIONS are dropped. Actions absent from the map keep whatever is
        // already stored.
        if (!is_hotkey_action(entry.key())) continue;
        const QString shortcut = entry.value().trimmed();
        // Stored as an empty text, never removed, so the next read tells it from "never set".
        _store->setValue(HOTKEYS_GROUP + entry.key(),
                         shortcut.isEmpty() ? QStringLiteral("") : shortcut);
    }
}

NoteDefaults Settings::note_defaults() const {
    NoteDefaults values;
    // Each helper replaces the field only with a valid stored value. Example: a stored width of
    // 100 is below NOTE_SIZE_RANGE and leaves the default width in place.
    const auto colour = [this](const char* name, QString& value) {
        value = colour_text(_store->value(NOTE_GROUP + QLatin1String(name))).value_or(value);
    };
    const auto number = [this](const char* name, IntRange range, int& value) {
        value =
            whole_number_in(_store->value(NOTE_GROUP + QLatin1String(name)), range).value_or(value);
    };
    colour("background_color", values.background_color);
    colour("text_color", values.text_color);
    number("font_size", FONT_SIZE_RANGE, values.font_size);
    number("width", NOTE_SIZE_RANGE, values.width);
    number("height", NOTE_SIZE_RANGE, values.height);
    return values;
}

void Settings::set_note_defaults(const NoteDefaults& values) {
    // Nothing is checked here; an out-of-range value is written and is rejected by the next
    // note_defaults().
    _store->setValue(NOTE_GROUP + QStringLiteral("background_color"), values.background_color);
    _store->setValue(NOTE_GROUP + QStringLiteral("text_color"), values.text_color);
    _store->setValue(NOTE_GROUP + QStringLiteral("font_size"), values.font_size);
    _store->setValue(NOTE_GROUP + QStringLiteral("width"), values.width);
    _store->setValue(NOTE_GROUP + QStringLiteral("height"), values.height);
}

bool Settings::confirm_delete() const {
    // The default true covers a missing key, and value_or covers a damaged one, so a stored
    // "maybe" also reads as true.
    return flag(_store->value(CONFIRM_DELETE_KEY, true)).value_or(true);
}

void Settings::set_confirm_delete(bool enabled) {
    _store->setValue(CONFIRM_DELETE_KEY, enabled);
}

int Settings::save_delay_ms() const {
    const QVariant stored = _store->value(SAVE_DELAY_KEY, DEFAULT_SAVE_DELAY_MS);
    // Example: a stored 100 is below 200 and reads as 400; the text "1000" reads as 1000.
    return whole_number_in(stored, SAVE_DELAY_RANGE).value_or(DEFAULT_SAVE_DELAY_MS);
}

void Settings::set_save_delay_ms(int milliseconds) {
    _store->setValue(SAVE_DELAY_KEY, milliseconds);
}

bool Settings::autostart_enabled() const {
    return flag(_store->value(AUTOSTART_KEY, false)).value_or(false);
}

void Settings::set_autostart(bool enabled) {
    // The flag is written before the system entry, so a failure below must undo it. Removing the
    // key, rather than writing false, leaves autostart_enabled() to fall back to its default of
    // false. The rethrow lets the caller see the failure.
    _store->setValue(AUTOSTART_KEY, enabled);
    try {
        write_autostart_entry(enabled);
        logger->info("Autostart {}", enabled ? "enabled" : "disabled");
    } catch (...) {
        log_current_exception("Failed to update autostart registry key");
        // A switch that did not take must not read as on.
        _store->remove(AUTOSTART_KEY);
        throw;
    }
}

void Settings::write_autostart_entry(bool enabled) {
    // The entry points at the running executable, converted to a file-system path.
    platform::write_autostart(enabled,
                              text_util::to_fs_path(QCoreApplication::applicationFilePath()));
}
