#pragma once

#include <QMap>
#include <QString>
#include <memory>

#include "models/note.h"
#include "platform/product_name.h"
#include "services/hotkey_actions.h"

class QSettings;

inline const QString ORG_NAME = QStringLiteral(PINVORA_NAME);
inline const QString APP_NAME = QStringLiteral(PINVORA_NAME);

struct IntRange {
    int low;
    int high;
    constexpr bool contains(int value) const { return low <= value && value <= high; }
};

inline constexpr IntRange FONT_SIZE_RANGE{8, 72};
inline constexpr IntRange NOTE_SIZE_RANGE{160, 2000};
inline constexpr IntRange SAVE_DELAY_RANGE{200, 5000};
inline constexpr int DEFAULT_SAVE_DELAY_MS = 400;

// The properties of a new note that the user chooses; a new note takes the rest of its fields
// from a fresh record (never bold, fully opaque).
struct NoteDefaults {
    QString background_color = DEFAULT_BACKGROUND;
    QString text_color = DEFAULT_TEXT_COLOR;
    int font_size = DEFAULT_FONT_SIZE;
    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;

    bool operator==(const NoteDefaults&) const = default;
    // A fresh record with these properties.
    Note new_note() const;
};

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
    NoteDefaults note_defaults() const;
    // Written as they are; the next read checks them.
    void set_note_defaults(const NoteDefaults& values);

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
