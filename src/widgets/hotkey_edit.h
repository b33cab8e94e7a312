#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <optional>

class QTimer;

// A captured key press as shortcut text, or why it cannot be one: exactly one is non-empty.
struct CapturedShortcut {
    QString shortcut;
    QString reason;
};

// The names of the Ctrl, Alt, Shift and Meta ("Win") flags present, in that order.
QStringList qt_modifiers_names(Qt::KeyboardModifiers modifiers);
// The display name of a Qt key as the main key of a hotkey, or nothing when it cannot be one.
std::optional<QString> qt_key_name(int key);
// The canonical shortcut text of a key press, or the reason for refusing it.
CapturedShortcut qt_key_to_shortcut(int key, Qt::KeyboardModifiers modifiers);

// A field that takes one system-wide hotkey from the keyboard: one main key pressed with at
// least one modifier. Refused presses show their reason in red for a moment. Tab and Shift+Tab
// move the focus on; every other key press stays in the field, so Enter and Escape never reach
// an enclosing dialog. The field is wide enough to show each of its texts whole.
class HotkeyEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int NOTICE_MS = 1600;

    explicit HotkeyEdit(QWidget* parent = nullptr);

    // The captured shortcut text, empty when none; never the text of a notice.
    QString shortcut() const { return _value; }
    // Shows `text` without its surrounding blanks as the value and ends any notice. Emits
    // nothing.
    void set_shortcut(const QString& text);

    const QTimer* notice_timer() const { return _notice_timer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A key press changed the value (clearing included).
    void shortcut_changed(const QString& shortcut);
    // A key press was refused, with the reason shown to the user.
    void rejected(const QString& reason);

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The width at which the widest text the field can show fits without scrolling.
    int _whole_text_width() const;
    // Stores and shows the value, ending any notice; returns whether it changed.
    bool _show_value(const QString& value);
    void _capture(const QString& value);
    void _show_notice(const QString& reason);
    void _end_notice();

    QString _value;
    QTimer* _notice_timer;
};
