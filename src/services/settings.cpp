#include "services/settings.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "logging_config.h"
#include "models/note.h"
#include "platform/system.h"
#include "services/desktop_autostart.h"

const QList<QPair<QString, QString>> DEFAULT_HOTKEYS = {
    {QStringLiteral("new_note"), QStringLiteral("Ctrl+Shift+N")},
    {QStringLiteral("toggle_visibility"), QStringLiteral("Ctrl+Shift+H")},
    {QStringLiteral("search"), QStringLiteral("Ctrl+Shift+F")},
};

const QList<QPair<QString, QString>> HOTKEY_LABELS = {
    {QStringLiteral("new_note"), QStringLiteral("Новая заметка")},
    {QStringLiteral("toggle_visibility"), QStringLiteral("Показать/скрыть все")},
    {QStringLiteral("search"), QStringLiteral("Поиск по заметкам")},
};

const QList<QPair<QString, QVariant>> DEFAULT_NOTE_SETTINGS = {
    {QStringLiteral("background_color"), DEFAULT_BACKGROUND},
    {QStringLiteral("text_color"), DEFAULT_TEXT_COLOR},
    {QStringLiteral("font_size"), DEFAULT_FONT_SIZE},
    {QStringLiteral("width"), DEFAULT_WIDTH},
    {QStringLiteral("height"), DEFAULT_HEIGHT},
};

namespace {

const QString HOTKEYS_GROUP = QStringLiteral("hotkeys/");
const QString NOTE_GROUP = QStringLiteral("note/");
const QString CONFIRM_DELETE_KEY = QStringLiteral("confirm_delete");
const QString SAVE_DELAY_KEY = QStringLiteral("save_delay_ms");
const QString AUTOSTART_KEY = QStringLiteral("autostart");

spdlog::logger& logger() {
    static const auto instance = get_logger("services.settings");
    return *instance;
}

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
    QVariant converted = value;
    if (!converted.convert(QMetaType::fromType<QString>())) return std::nullopt;
    return converted.toString();
}

std::optional<QString> colour_text(const QVariant& value) {
    const auto colour = text(value);
    if (colour && QColor::isValidColorName(*colour)) return colour;
    return std::nullopt;
}

// The stored new-note property when it is valid. Colours are the properties with a text
// default; the others are whole numbers with their own range.
std::optional<QVariant> valid_note_value(const QString& name, const QVariant& fallback,
                                         const QVariant& stored) {
    if (fallback.typeId() == QMetaType::QString) {
        if (const auto colour = colour_text(stored)) return QVariant(*colour);
        return std::nullopt;
    }
    const IntRange range = name == u"font_size" ? FONT_SIZE_RANGE : NOTE_SIZE_RANGE;
    if (const auto number = whole_number_in(stored, range)) return QVariant(*number);
    return std::nullopt;
}

bool is_hotkey_action(const QString& name) {
    for (const auto& [action, shortcut] : DEFAULT_HOTKEYS) {
        if (action == name) return true;
    }
    return false;
}

bool is_note_property(const QString& name) {
    for (const auto& [property, fallback] : DEFAULT_NOTE_SETTINGS) {
        if (property == name) return true;
    }
    return false;
}

void write_run_key_autostart(bool enabled) {
    QSettings run_key(RUN_KEY, QSettings::NativeFormat);
    if (enabled) {
        run_key.setValue(APP_NAME, app_command());
    } else {
        run_key.remove(APP_NAME);
    }
    run_key.sync();
    if (run_key.status() != QSettings::NoError) {
        throw std::runtime_error("Cannot write the autostart value to the Run key");
    }
}

// Logs the exception being handled, whatever its kind.
void log_current_exception(const std::string& message) {
    try {
        throw;
    } catch (const std::exception& error) {
        log_exception(logger(), message, error);
    } catch (...) {
        log_unknown_exception(logger(), message);
    }
}

}  // namespace

QString app_command() {
    return u'"' + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) + u'"';
}

Settings::Settings()
    : _store(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME,
                                         APP_NAME)) {}

Settings::~Settings() = default;

QMap<QString, QString> Settings::hotkeys() const {
    QMap<QString, QString> enabled;
    for (const auto& [action, fallback] : DEFAULT_HOTKEYS) {
        const QString key = HOTKEYS_GROUP + action;
        QString shortcut = fallback;
        if (_store->contains(key)) {
            // A stored empty text switches the action off; a value with no text at all
            // is damage and falls back to the default.
            const QVariant stored = _store->value(key);
            shortcut = stored.isNull() ? QString() : text(stored).value_or(fallback);
        }
        shortcut = shortcut.trimmed();
        if (!shortcut.isEmpty()) enabled.insert(action, shortcut);
    }
    return enabled;
}

void Settings::set_hotkeys(const QMap<QString, QString>& shortcuts) {
    for (auto entry = shortcuts.cbegin(); entry != shortcuts.cend(); ++entry) {
        if (!is_hotkey_action(entry.key())) continue;
        const QString shortcut = entry.value().trimmed();
        // Stored as an empty text, never removed, so the next read tells it from "never set".
        _store->setValue(HOTKEYS_GROUP + entry.key(),
                         shortcut.isEmpty() ? QStringLiteral("") : shortcut);
    }
}

QVariantMap Settings::note_defaults() const {
    QVariantMap values;
    for (const auto& [name, fallback] : DEFAULT_NOTE_SETTINGS) {
        const QVariant stored = _store->value(NOTE_GROUP + name, fallback);
        values.insert(name, valid_note_value(name, fallback, stored).value_or(fallback));
    }
    return values;
}

void Settings::set_note_defaults(const QVariantMap& values) {
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
        if (is_note_property(entry.key()))
            _store->setValue(NOTE_GROUP + entry.key(), entry.value());
    }
}

bool Settings::confirm_delete() const {
    return flag(_store->value(CONFIRM_DELETE_KEY, true)).value_or(true);
}

void Settings::set_confirm_delete(bool enabled) {
    _store->setValue(CONFIRM_DELETE_KEY, enabled);
}

int Settings::save_delay_ms() const {
    const QVariant stored = _store->value(SAVE_DELAY_KEY, DEFAULT_SAVE_DELAY_MS);
    return whole_number_in(stored, SAVE_DELAY_RANGE).value_or(DEFAULT_SAVE_DELAY_MS);
}

void Settings::set_save_delay_ms(int milliseconds) {
    _store->setValue(SAVE_DELAY_KEY, milliseconds);
}

bool Settings::autostart_enabled() const {
    return flag(_store->value(AUTOSTART_KEY, false)).value_or(false);
}

void Settings::set_autostart(bool enabled) {
    _store->setValue(AUTOSTART_KEY, enabled);
    try {
        write_autostart_entry(enabled);
        logger().info("Autostart {}", enabled ? "enabled" : "disabled");
    } catch (...) {
        log_current_exception("Failed to update autostart registry key");
        // A switch that did not take must not read as on.
        _store->remove(AUTOSTART_KEY);
        throw;
    }
}

void Settings::write_autostart_entry(bool enabled) {
    if constexpr (platform::IS_WINDOWS) {
        write_run_key_autostart(enabled);
    } else {
        write_desktop_autostart(enabled);
    }
}
