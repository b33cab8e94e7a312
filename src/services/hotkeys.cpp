#include "services/hotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <array>

#include "common/text.h"
#include "logging_config.h"
#include "platform/key_codes.h"

namespace {

const ModuleLogger logger{"services.hotkeys"};

// Pairs a modifier flag with the name used for it in canonical text.
struct Modifier {
    unsigned flag;
    const char16_t* display;
};

// The canonical order of modifiers.
constexpr std::array<Modifier, 4> MODIFIERS{{
    {platform::MODIFIER_CONTROL, u"Ctrl"},
    {platform::MODIFIER_ALT, u"Alt"},
    {platform::MODIFIER_SHIFT, u"Shift"},
    {platform::MODIFIER_WIN, u"Win"},
}};

// The pieces arrive lower-cased from shortcut_pieces, and synonyms map to the same flag.
std::optional<unsigned> modifier_flag(const QString& piece) {
    if (piece == u"ctrl" || piece == u"control") return platform::MODIFIER_CONTROL;
    if (piece == u"alt") return platform::MODIFIER_ALT;
    if (piece == u"shift") return platform::MODIFIER_SHIFT;
    if (piece == u"win" || piece == u"meta" || piece == u"super") return platform::MODIFIER_WIN;
    return std::nullopt;
}

bool is_letter_or_digit_code(unsigned code) {
    // Letter and digit keys use their uppercase ASCII code as the virtual-key code, as
    // virtual_key_of and key_name both assume.
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
}

QStringList shortcut_pieces(const QString& text) {
    QStringList pieces;
    // Empty pieces are dropped, so "Ctrl++N" parses like "Ctrl+N", and the plus key itself cannot
    // be written.
    for (const QString& piece : text.split(u'+')) {
        const QString cleaned = piece.trimmed().toLower();
        if (!cleaned.isEmpty()) pieces << cleaned;
    }
    return pieces;
}

}  // namespace

std::optional<unsigned> virtual_key_of(const QString& piece) {
    // Named keys are checked first, so multi-character names such as "f1" are found before the
    // single-character rule applies.
    for (const platform::NamedKey& key : platform::NAMED_KEYS) {
        if (piece == QStringView(key.name)) return key.code;
    }
    if (piece.size() != 1) return std::nullopt;
    // Only ASCII letters and digits: other alphabets have no virtual-key code of their own.
    const char16_t character = piece.front().unicode();
    if (character >= 0x80) return std::nullopt;
    // For example, "n" becomes 'N', which is taken as the key's code.
    const unsigned code = QChar::toUpper(character);
    if (is_letter_or_digit_code(code)) return code;
    return std::nullopt;
}

HotkeyCombination parse_shortcut(const QString& text) {
    const QStringList pieces = shortcut_pieces(text);
    // A shortcut needs at least one modifier and one key, so both "N" and "" are rejected.
    if (pieces.size() < 2) {
        throw HotkeyError(
            QStringLiteral("Горячая клавиша должна содержать модификатор и клавишу: %1")
                .arg(text_util::quoted(text)));
    }
    unsigned modifiers = 0;
    // Every piece except the last must be a modifier. Repeats are OR-ed together, so "ctrl+ctrl+n"
    // equals "ctrl+n".
    for (qsizetype index = 0; index + 1 < pieces.size(); ++index) {
        const auto flag = modifier_flag(pieces[index]);
        if (!flag) {
            throw HotkeyError(QStringLiteral("Неизвестный модификатор %1 в %2")
                                  .arg(text_util::quoted(pieces[index]), text_util::quoted(text)));
        }
        modifiers |= *flag;
    }
    const auto key = virtual_key_of(pieces.back());
    if (!key) {
        throw HotkeyError(QStringLiteral("Неизвестная клавиша %1 в %2")
                              .arg(text_util::quoted(pieces.back()), text_util::quoted(text)));
    }
    // MODIFIER_NOREPEAT is added to every parsed combination, so comparisons of two combinations
    // include it.
    return {modifiers | platform::MODIFIER_NOREPEAT, *key};
}

QString key_name(unsigned virtual_key) {
    for (const platform::NamedKey& key : platform::NAMED_KEYS) {
        if (key.code == virtual_key) return QString::fromUtf16(key.display);
    }
    // A letter or digit is shown as the character itself.
    if (is_letter_or_digit_code(virtual_key)) return QChar(static_cast<char16_t>(virtual_key));
    throw HotkeyError(QStringLiteral("Нет подписи для виртуального кода 0x%1")
                          .arg(QString::number(virtual_key, 16).toUpper()));
}

QString normalise_shortcut(const QString& text) {
    const HotkeyCombination combination = parse_shortcut(text);
    QStringList names;
    // The order of MODIFIERS sets the output order whatever the input order was, and
    // MODIFIER_NOREPEAT has no entry, so it is never printed. For example, "shift + ctrl + n"
    // gives "Ctrl+Shift+N".
    for (const Modifier& modifier : MODIFIERS) {
        if (combination.modifiers & modifier.flag) names << QString::fromUtf16(modifier.display);
    }
    names << key_name(combination.virtual_key);
    return names.join(u'+');
}

// Picks WM_HOTKEY out of the native message stream and hands its id to the service.
class GlobalHotkeys::NativeFilter final : public QAbstractNativeEventFilter {
public:
    explicit NativeFilter(GlobalHotkeys& owner) : _owner(owner) {}

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override {
        // Only Windows messages are examined; any other event type passes through untouched.
        if (event_type != "windows_generic_MSG") return false;
        const auto id = platform::hotkey_id_from_native_message(message);
        // A message that is not a hotkey, or a hotkey with no registration, goes on to Qt.
        if (!id || !_owner.dispatch(*id)) return false;
        // A handled message reports 0 as its result.
        if (result != nullptr) *result = 0;
        return true;
    }

private:
    GlobalHotkeys& _owner;
};

// A null backend means the platform offers no hotkeys: supported() is false, and install does
// nothing.
GlobalHotkeys::GlobalHotkeys(QObject* parent, std::unique_ptr<platform::HotkeyBackend> backend)
    : QObject(parent), _backend(std::move(backend)) {}

GlobalHotkeys::~GlobalHotkeys() {
    // Hotkeys held by the system outlive this object otherwise. The filter removes itself
    // from the application as it is destroyed.
    unregister_all();
}

bool GlobalHotkeys::supported() const {
    return _backend != nullptr;
}

void GlobalHotkeys::install(QCoreApplication* application) {
    // Repeated calls do nothing. The filter belongs to _filter for the lifetime of this object.
    if (installed() || !supported() || application == nullptr) return;
    _filter = std::make_unique<NativeFilter>(*this);
    application->installNativeEventFilter(_filter.get());
}

bool GlobalHotkeys::register_hotkey(const QString& name, const QString& shortcut,
                                    Callback callback) {
    if (!installed()) {
        logger->warn("Hotkeys unavailable on this platform: {}", name);
        // Failures are recorded by shortcut text, not by name.
        _record_failure(shortcut);
        return false;
    }
    // The old binding is released before the new one is parsed, so a failed replacement leaves the
    // name unbound.
    unregister(name);

    HotkeyCombination combination;
    try {
        combination = parse_shortcut(shortcut);
    } catch (const HotkeyError& error) {
        log_exception(
            *logger,
            text_util::to_utf8(QStringLiteral("Invalid shortcut for %1: %2")
                                   .arg(text_util::quoted(name), text_util::quoted(shortcut))),
            error);
        _record_failure(shortcut);
        return false;
    }

    // An id is used up even when the backend then refuses it, so the next attempt gets a fresh
    // one.
    const auto id = _take_next_id();
    if (!id) {
        logger->warn("No free hotkey id for {} ({})", name, shortcut);
        _record_failure(shortcut);
        return false;
    }
    unsigned long error = 0;
    // On failure the backend fills `error`, which is logged.
    if (!_backend->register_hotkey(*id, combination.modifiers, combination.virtual_key, error)) {
        logger->warn("RegisterHotKey failed for {} ({}): error {}", name, shortcut, error);
        _record_failure(shortcut);
        return false;
    }

    // Both maps change only after the backend has accepted the hotkey.
    _registry[*id] = Registration{name, std::move(callback)};
    _ids_by_name[name] = *id;
    logger->info("Global hotkey registered: {} -> {}", shortcut, name);
    return true;
}

void GlobalHotkeys::unregister(const QString& name) {
    const auto found = _ids_by_name.find(name);
    if (found == _ids_by_name.end()) return;
    const int id = found->second;
    // The id leaves both maps before the backend releases it, and the pool may hand it out again
    // later.
    _ids_by_name.erase(found);
    _registry.erase(id);
    if (_backend) _backend->unregister_hotkey(id);
}

void GlobalHotkeys::unregister_all() {
    while (!_ids_by_name.empty()) unregister(_ids_by_name.begin()->first);
}

bool GlobalHotkeys::dispatch(qintptr id) {
    // Ids outside the pool are rejected before the lookup, which also keeps the narrowing to int
    // within range.
    if (id < HOTKEY_ID_BASE || id > HOTKEY_ID_LAST) return false;
    const auto found = _registry.find(static_cast<int>(id));
    if (found == _registry.end()) return false;
    // Copies: the callback may release its own registration while it runs.
    const Registration registration = found->second;
    // run_logged logs a failing callback under its registration name.
    run_logged(
        *logger,
        text_util::to_utf8(QStringLiteral("Hotkey callback failed: %1").arg(registration.name)),
        registration.callback);
    return true;
}

void GlobalHotkeys::_record_failure(const QString& shortcut) {
    // Each shortcut text is kept only once.
    if (!_failed.contains(shortcut)) _failed << shortcut;
}

// Ids run from HOTKEY_ID_BASE upwards and every attempt takes a fresh one. Past the last id
// the system accepts, the counter starts over from the first, skipping ids that are held
// now, so a live registration never shares its id and a released one is reused as late as
// possible.
std::optional<int> GlobalHotkeys::_take_next_id() {
    // 0xBFFF - 0xB000 + 1 gives 4096 ids, so one full round visits each id once.
    constexpr int ID_COUNT = HOTKEY_ID_LAST - HOTKEY_ID_BASE + 1;
    for (int tried = 0; tried < ID_COUNT; ++tried) {
        const int id = _next_id;
        // After 0xBFFF the counter wraps to 0xB000.
        _next_id = id == HOTKEY_ID_LAST ? HOTKEY_ID_BASE : id + 1;
        if (!_registry.contains(id)) return id;
    }
    // Reached only when every id in the pool is held.
    return std::nullopt;
}
