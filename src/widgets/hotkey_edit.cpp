#include "widgets/hotkey_edit.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <algorithm>
#include <array>
#include <utility>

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

// Qt keys named in the shortcut format besides letters, digits and F1 … F12.
constexpr std::array<std::pair<Qt::Key, const char16_t*>, 11> NAMED_QT_KEYS{{
    {Qt::Key_Space, u"space"},
    {Qt::Key_Insert, u"insert"},
    {Qt::Key_Delete, u"delete"},
    {Qt::Key_Home, u"home"},
    {Qt::Key_End, u"end"},
    {Qt::Key_PageUp, u"pageup"},
    {Qt::Key_PageDown, u"pagedown"},
    {Qt::Key_Left, u"left"},
    {Qt::Key_Up, u"up"},
    {Qt::Key_Right, u"right"},
    {Qt::Key_Down, u"down"},
}};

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

// The key piece of the shortcut format for a Qt key. Qt reports Latin letters as capitals and
// digits as themselves; any other character (a Cyrillic letter is its own character code) has no
// key of the format and would bind a different key.
std::optional<QString> shortcut_key_piece(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return QStringLiteral("f%1").arg(key - Qt::Key_F1 + 1);
    }
    for (const auto& [qt_key, name] : NAMED_QT_KEYS) {
        if (key == qt_key) return QString::fromUtf16(name);
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        return QString(QChar(static_cast<char16_t>(key)));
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
    const auto piece = shortcut_key_piece(key);
    const auto code = piece ? virtual_key_of(piece->toLower()) : std::nullopt;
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
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key) keys << key;
    for (const auto& named : NAMED_QT_KEYS) keys << named.first;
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
