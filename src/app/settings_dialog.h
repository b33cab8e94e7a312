#pragma once

#include <QColor>
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class ColorPopup;
class HotkeyEdit;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLayout;
class QScrollArea;
class QSpinBox;
class Settings;
struct NoteDefaults;

// A small button filled with a colour; a click opens the colour palette beside the dialog.
class ColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit ColorButton(bool for_text = false, QWidget* parent = nullptr);

    QColor color() const { return _color; }
    // Shows the colour as the button's fill and, in upper case, as its tooltip.
    void set_color(const QColor& color);
    // The palette opened last, until it is destroyed.
    ColorPopup* popup() const;

Q_SIGNALS:
    // The user picked a colour in the palette.
    void color_changed(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _choose();
    void _on_selected(const QColor& color);

    bool _for_text;
    QColor _color{QStringLiteral("#FFFFFF")};
    QPointer<ColorPopup> _popup;
};

// Everything the settings store keeps, in one modal dialog. Nothing is stored before OK; OK
// checks the hotkeys first and then stores the rest at once. The hotkeys themselves are
// stored by the caller from result_shortcuts(), which re-registers them in the same step.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // The fixed width of every label in front of a field, and of the save-delay field and the
    // colour and font-size fields, so the columns line up. The width and height spin boxes
    // start in that column and keep their natural width.
    static constexpr int LABEL_COLUMN_WIDTH = 168;
    static constexpr int FIELD_COLUMN_WIDTH = 110;

    explicit SettingsDialog(Settings& settings, QWidget* parent = nullptr);

    // Action name → the text of its capture field, as captured (not validated).
    QMap<QString, QString> shortcuts() const;
    // The five new-note properties; colours as lower-case #rrggbb.
    NoteDefaults note_settings() const;
    int save_delay_ms() const;
    // The validated hotkeys after a successful OK, else shortcuts().
    QMap<QString, QString> result_shortcuts() const;

private:
    QLayout* _general_block();
    QLayout* _note_grid();
    QLayout* _hotkey_grid();
    // The label in front of `field`, tied to it: a screen reader says it for the field, and its
    // text without the colon is the field's name.
    QLabel* _field_label(const QString& text, QWidget* field);
    QLabel* _grey_hint(const QString& text);
    void _build_buttons();
    // The fields are found by these names, as the hotkey fields by their actions' names.
    void _name_fields();

    // The fields scroll above the buttons; the dialog is no taller than the screen it opens on.
    void _fit_to_screen();

    void _show_note_settings(const NoteDefaults& values);
    void _show_shortcuts(const QMap<QString, QString>& shortcuts);

    void _restore_defaults();
    // Action → canonical shortcut (empty: switched off), or nothing after telling the user
    // what is wrong and putting the focus into the field concerned.
    std::optional<QMap<QString, QString>> _validated_hotkeys();
    void _accept();

    static QHBoxLayout* _left_aligned(QLayout* layout);
    static std::pair<QSpinBox*, QSpinBox*> _size_spins(QWidget* parent);
    static QHBoxLayout* _size_row(QSpinBox* width, QSpinBox* height);
    static QFrame* _separator(QWidget* parent);

    Settings& _settings;
    QCheckBox* _autostart = nullptr;
    QCheckBox* _confirm_delete = nullptr;
    QSpinBox* _save_delay_spin = nullptr;
    ColorButton* _background_button = nullptr;
    ColorButton* _text_button = nullptr;
    QSpinBox* _font_size_spin = nullptr;
    QSpinBox* _width_spin = nullptr;
    QSpinBox* _height_spin = nullptr;
    QLabel* _note_hint = nullptr;
    QLabel* _hint = nullptr;
    QDialogButtonBox* _buttons = nullptr;
    QScrollArea* _fields = nullptr;
    // In the order of the actions everywhere.
    std::vector<std::pair<QString, HotkeyEdit*>> _edits;
    std::optional<QMap<QString, QString>> _values;
};
