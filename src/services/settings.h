#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <memory>

class QSettings;

inline const QString ORG_NAME = QStringLiteral("Pinvora");
inline const QString APP_NAME = QStringLiteral("Pinvora");
inline const QString RUN_KEY =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

struct IntRange {
    int low;
    int high;
    constexpr bool contains(int value) const { return low <= value && value <= high; }
};

inline constexpr IntRange FONT_SIZE_RANGE{8, 72};
inline constexpr IntRange NOTE_SIZE_RANGE{160, 2000};
inline constexpr IntRange SAVE_DELAY_RANGE{200, 5000};
inline constexpr int DEFAULT_SAVE_DELAY_MS = 400;

// Action name → shortcut text, in the order of the actions everywhere.
extern const QList<QPair<QString, QString>> DEFAULT_HOTKEYS;
// Action name → the name the settings dialog shows.
extern const QList<QPair<QString, QString>> HOTKEY_LABELS;
// New-note property → its default, in display order.
extern const QList<QPair<QString, QVariant>> DEFAULT_NOTE_SETTINGS;

// The command line that autostart registers: the running executable's full path in quotes.
QString app_command();

// The user's preferences in Qt's settings store. Every read validates what it finds and falls
// back to the default, so a damaged or hand-edited store never reaches the program.
class Settings {
public:
    // Opens the per-user store of ORG_NAME / APP_NAME in Qt's native format.
    Settings();
    virtual ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Only the enabled actions (a stored empty text switches an action off for good).
    QMap<QString, QString> hotkeys() const;
    // Unknown action names are skipped; a null or empty text is stored as switched off.
    void set_hotkeys(const QMap<QString, QString>& shortcuts);

    // All five new-note properties, each valid.
    QVariantMap note_defaults() const;
    void set_note_defaults(const QVariantMap& values);

    bool confirm_delete() const;
    void set_confirm_delete(bool enabled);

    // Always within SAVE_DELAY_RANGE.
    int save_delay_ms() const;
    void set_save_delay_ms(int milliseconds);

    bool autostart_enabled() const;
    // Writes the flag and the system's autostart entry; on failure logs, removes the stored
    // flag and rethrows.
    void set_autostart(bool enabled);

protected:
    // Writes or removes the system's autostart entry; throws on failure. A seam for tests.
    virtual void write_autostart_entry(bool enabled);

private:
    std::unique_ptr<QSettings> _store;
};
