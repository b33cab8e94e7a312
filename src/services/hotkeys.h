#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "common/user_error.h"
#include "platform/hotkey_backend.h"

class QCoreApplication;

// Application hotkey ids: the first of a run and the last the system accepts.
inline constexpr int HOTKEY_ID_BASE = 0xB000;
inline constexpr int HOTKEY_ID_LAST = 0xBFFF;

// A shortcut text that cannot be parsed; what() is the Russian message for the user.
class HotkeyError : public UserFacingError<std::runtime_error> {
public:
    using UserFacingError::UserFacingError;
};

// A parsed shortcut: modifier flags (platform::MODIFIER_NOREPEAT included) and the virtual-key
// code (platform/key_codes.h).
struct HotkeyCombination {
    unsigned modifiers = 0;
    unsigned virtual_key = 0;
    bool operator==(const HotkeyCombination&) const = default;
};

// Parses "Ctrl+Shift+N" and the like (any case, blanks around "+"); throws HotkeyError.
HotkeyCombination parse_shortcut(const QString& text);
// The virtual-key code of a key piece of a shortcut text ("n", "f1", "pagedown"; lower case), or
// nothing when the format has no such key.
std::optional<unsigned> virtual_key_of(const QString& piece);
// The display name of a virtual-key code ("A", "F1", "PageUp"); throws HotkeyError.
QString key_name(unsigned virtual_key);
// The canonical form: modifiers in the order Ctrl, Alt, Shift, Win, then the key.
QString normalise_shortcut(const QString& text);

// System-wide hotkeys: registered with the system under ids of their own and dispatched to
// their callbacks from a native event filter on the Qt application, on the GUI thread.
class GlobalHotkeys : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    explicit GlobalHotkeys(
        QObject* parent = nullptr,
        std::unique_ptr<platform::HotkeyBackend> backend = platform::make_native_hotkey_backend());
    ~GlobalHotkeys() override;

    // Whether the system offers global hotkeys at all.
    bool supported() const;
    // Installs the native event filter once; does nothing where hotkeys are unsupported.
    void install(QCoreApplication* application);
    bool installed() const { return _filter != nullptr; }

    // Binds `shortcut` to `callback` under `name`, replacing what the name held. Never
    // throws for a bad or busy shortcut: logs, records the text in failed(), returns false.
    bool register_hotkey(const QString& name, const QString& shortcut, Callback callback);
    // Releases the hotkey held under `name`; an unknown name is ignored.
    void unregister(const QString& name);
    void unregister_all();
    // Runs the callback registered under `id`; false when there is none. A failing callback
    // is logged and still counts as dispatched.
    bool dispatch(qintptr id);

    // Shortcut texts whose registration failed, each once. Only appended to here; the
    // caller clears them before registering a fresh set.
    const QStringList& failed() const { return _failed; }
    void clear_failed() { _failed.clear(); }

private:
    class NativeFilter;
    struct Registration {
        QString name;
        Callback callback;
    };

    void _record_failure(const QString& shortcut);
    std::optional<int> _take_next_id();

    std::unique_ptr<platform::HotkeyBackend> _backend;
    std::unique_ptr<NativeFilter> _filter;
    std::map<int, Registration> _registry;
    std::map<QString, int> _ids_by_name;
    int _next_id = HOTKEY_ID_BASE;
    QStringList _failed;
};
