#pragma once

#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

// How far style sheets reach, seen the way the user sees it: a style sheet written for one
// widget leaves the dialogs opened over it and the tooltips shown for it looking like any other.

// The widgets of a colour dialog opened over `parent`, as the custom-colour button opens it,
// whose colours or font differ from those of the same dialog opened over nothing; each as its
// class and object name. Empty when no style sheet reaches into the dialog.
inline QStringList styled_parts_of_colour_dialog(QWidget* parent) {
    const auto parts = [](QColorDialog& dialog) {
        dialog.ensurePolished();
        QList<QWidget*> widgets{&dialog};
        widgets += dialog.findChildren<QWidget*>();
        for (QWidget* widget : widgets) widget->ensurePolished();
        return widgets;
    };
    QColorDialog styled(QColor(QStringLiteral("#fff4a8")), parent);
    QColorDialog plain(QColor(QStringLiteral("#fff4a8")));
    const QList<QWidget*> styled_parts = parts(styled);
    const QList<QWidget*> plain_parts = parts(plain);
    QStringList differing;
    for (qsizetype i = 0; i < std::min(styled_parts.size(), plain_parts.size()); ++i) {
        const QPalette& seen = styled_parts[i]->palette();
        const QPalette& usual = plain_parts[i]->palette();
        bool same = styled_parts[i]->font() == plain_parts[i]->font();
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
              QPalette::Button, QPalette::ButtonText}) {
            same = same && seen.color(role) == usual.color(role);
        }
        if (!same) {
            differing << QString::fromLatin1(styled_parts[i]->metaObject()->className()) + u'#' +
                             styled_parts[i]->objectName();
        }
    }
    return differing;
}

// The tooltip shown for `widget`, drawn; a plain widget of its own when none is given. The same
// text is shown in both cases, so only the styles that reach the tooltip can tell them apart.
inline QImage tooltip_look(const QString& text, QWidget* widget = nullptr) {
    QWidget plain;
    QWidget* owner = widget != nullptr ? widget : &plain;
    QToolTip::showText(QPoint(100, 100), text, owner);
    QImage look;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible()) look = top->grab().toImage();
    }
    QToolTip::hideText();
    QApplication::processEvents();
    return look;
}
