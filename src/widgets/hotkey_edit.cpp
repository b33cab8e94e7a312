#include "widgets/hotkey_edit.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "platform/key_codes.h"
#include "services/hotkeys.h"

namespace {

const QString UNASSIGNABLE_KEY = QStringLiteral("Эту клавишу назначить нельзя");
const QString NEEDS_MODIFIER = QStringLiteral("Нужен модификатор: Ctrl, Alt, Shift или Win");
const QString PLACEHOLDER = QStringLiteral("Нажмите сочетание");
// For the field alone: a bare declaration would also colour its tooltip.
const QString NOTICE_STYLE = QStringLiteral("HotkeyEdit { color: #b00020; }");
// The line edit keeps this much room between its frame and its text on either side, and one
// pixel more for the cursor before it starts to scroll the text.
constexpr int TEXT_INSET = 2;
constexpr int CURSOR_ROOM = 1;

// Keys that are never the main key of a hotkey, whatever the modifiers.
constexpr std::array IGNORED_KEYS{
    Qt::Key_Escape,   Qt::Key_Tab,     Qt::Key_Backtab,    Qt::Key_Return, Qt::Key_Enter,
    Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock, Qt::Key_Print,  Qt::Key_Pause,
};

// The Qt key of each key the platform names, in the order of platform::NAMED_KEYS, which holds
// their names and codes.
constexpr std::array<Qt::Key, platform::NAMED_KEYS.size()> NAMED_QT_KEYS{
    Qt::Key_F1,       Qt::Key_F2,     Qt::Key_F3,     Qt::Key_F4,    Qt::Key_F5,   Qt::Key_F6,
    Qt::Key_F7,       Qt::Key_F8,     Qt::Key_F9,     Qt::Key_F10,   Qt::Key_F11,  Qt::Key_F12,
    Qt::Key_Space,    Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Home,  Qt::Key_End,  Qt::Key_PageUp,
    Qt::Key_PageDown, Qt::Key_Left,   Qt::Key_Up,     Qt::Key_Right, Qt::Key_Down,
};

constexpr std::array<std::pair<Qt::KeyboardModifier, const char16_t*>, 4> MODIFIER_BITS{{
    {Qt::ControlModifier, u"Ctrl"},
    {Qt::AltModifier, u"Alt"},
    {Qt::ShiftModifier, u"Shift"},
    {Qt::MetaModifier, u"Win"},  // the Windows key reaches Qt as Meta
}};

constexpr Qt::KeyboardModifiers CAPTURED_MODIFIERS =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

// Tab moves the focus forward, Shift+Tab (Backtab on most systems) backward, as in every other
// field; with Ctrl, Alt or Win held they are key combinations like any other.
std::optional<bool> focus_move(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return std::nullopt;
    }
    if (event.key() == Qt::Key_Backtab) return false;
    if (event.key() == Qt::Key_Tab) return !event.modifiers().testFlag(Qt::ShiftModifier);
    return std::nullopt;
}

// The virtual-key code of a Qt key. Qt reports Latin letters as capitals and digits as
// themselves, which are their codes; any other character (a Cyrillic letter is its own character
// code) has no key of the format and would bind a different key.
std::optional<unsigned> virtual_key_of_qt(int key) {
    for (std::size_t index = 0; index < NAMED_QT_KEYS.size(); ++index) {
        if (key == NAMED_QT_KEYS[index]) return platform::NAMED_KEYS[index].code;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        return static_cast<unsigned>(key);
    }
    return std::nullopt;
}

}  // namespace

QStringList qt_modifiers_names(Qt::KeyboardModifiers modifiers) {
    QStringList names;
    for (const auto& [flag, name] : MODIFIER_BITS) {
        if (modifiers.testFlag(flag)) names << QString::fromUtf16(name);
    }
    return names;
}

std::optional<QString> qt_key_name(int key) {
    for (const Qt::Key ignored : IGNORED_KEYS) {
        if (key == ignored) return std::nullopt;
    }
    const auto code = virtual_key_of_qt(key);
    if (!code) return std::nullopt;
    // The display names of the shortcut format, so a capture is canonical as it stands.
    return key_name(*code);
}

CapturedShortcut qt_key_to_shortcut(int key, Qt::KeyboardModifiers modifiers) {
    const auto name = qt_key_name(key);
    if (!name) return {QString(), UNASSIGNABLE_KEY};
    QStringList pieces = qt_modifiers_names(modifiers);
    if (pieces.isEmpty()) return {QString(), NEEDS_MODIFIER};
    pieces << *name;
    return {pieces.join(u'+'), QString()};
}

namespace {

// Every text the field can show: the placeholder, the notices, and each key it captures with all
// four modifiers held.
QStringList shown_texts() {
    QStringList texts{PLACEHOLDER, UNASSIGNABLE_KEY, NEEDS_MODIFIER};
    QList<int> keys;
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key) keys << key;
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) keys << key;
    for (const Qt::Key key : NAMED_QT_KEYS) keys << key;
    for (const int key : keys) texts << qt_key_to_shortcut(key, CAPTURED_MODIFIERS).shortcut;
    return texts;
}

}  // namespace

HotkeyEdit::HotkeyEdit(QWidget* parent) : QLineEdit(parent), _notice_timer(new QTimer(this)) {
    setReadOnly(true);
    setPlaceholderText(PLACEHOLDER);
    setToolTip(QStringLiteral(
        "Нажмите нужное сочетание. Backspace — снять комбинацию. Только латиница и цифры."));
    _notice_timer->setSingleShot(true);
    _notice_timer->setInterval(NOTICE_MS);
    connect(_notice_timer, &QTimer::timeout, this, &HotkeyEdit::_end_notice);
}

void HotkeyEdit::set_shortcut(const QString& text) {
    _show_value(text.trimmed());
}

QSize HotkeyEdit::sizeHint() const {
    return {std::max(QLineEdit::sizeHint().width(), _whole_text_width()),
            QLineEdit::sizeHint().height()};
}

QSize HotkeyEdit::minimumSizeHint() const {
    return {std::max(QLineEdit::minimumSizeHint().width(), _whole_text_width()),
            QLineEdit::minimumSizeHint().height()};
}

int HotkeyEdit::_whole_text_width() const {
    ensurePolished();  // the font and the frame are the styled ones
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& text : shown_texts()) {
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    const QMargins margins = textMargins() + contentsMargins();
    const int inner = widest + CURSOR_ROOM + 2 * TEXT_INSET + margins.left() + margins.right();
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, 0), this).width();
}

bool HotkeyEdit::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Claim every key before the window's shortcuts see it; it arrives as a press.
            event->accept();
            return true;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (const auto forward = focus_move(*key)) {
                focusNextPrevChild(*forward);
            } else {
                keyPressEvent(key);
            }
            return true;
        }
        default:
            return QLineEdit::event(event);
    }
}

void HotkeyEdit::focusOutEvent(QFocusEvent* event) {
    // A notice answers a key pressed in this field; once the focus has moved on it would only
    // stand in the way. Shift+Tab leaves one behind: Shift alone is refused first.
    _notice_timer->stop();
    _end_notice();
    QLineEdit::focusOutEvent(event);
}

void HotkeyEdit::keyPressEvent(QKeyEvent* event) {
    // Never passed on: no editing, no default button, no closing of the dialog.
    event->accept();
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        _capture(QString());
        return;
    }
    if (key == Qt::Key_Escape) {
        clearFocus();
        return;
    }
    // Without the keypad flag a keypad digit counts as that digit.
    const CapturedShortcut captured =
        qt_key_to_shortcut(key, event->modifiers() & CAPTURED_MODIFIERS);
    if (!captured.reason.isEmpty()) {
        Q_EMIT rejected(captured.reason);
        _show_notice(captured.reason);
        return;
    }
    _capture(captured.shortcut);
}

bool HotkeyEdit::_show_value(const QString& value) {
    const bool changed = value != _value;
    _value = value;
    _notice_timer->stop();
    _end_notice();
    return changed;
}

void HotkeyEdit::_capture(const QString& value) {
    if (_show_value(value)) Q_EMIT shortcut_changed(_value);
}

void HotkeyEdit::_show_notice(const QString& reason) {
    setText(reason);
    setStyleSheet(NOTICE_STYLE);
    _notice_timer->start();
}

void HotkeyEdit::_end_notice() {
    setStyleSheet(QString());
    setText(_value);
}
