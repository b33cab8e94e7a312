/*
 * Relabels a text editor's standard context menu in Russian. Each action's text is reduced to a
 * key (shortcut after the tab set aside, "&" removed, trimmed, lower-cased) and looked up in a
 * fixed English-to-Russian table. The menu is then restyled with a light style sheet.
 */
#include "widgets/editor_menu.h"

#include <QAction>
#include <QMenu>

const QString CONTEXT_MENU_STYLE = QStringLiteral(
    "QMenu { background: #ffffff; color: #000000; border: 1px solid #9a9a9a; padding: 4px; }"
    "QMenu::item { padding: 6px 24px 6px 14px; border-radius: 4px; color: #000000; "
    "font-weight: 600; }"
    "QMenu::item:selected { background: #ffe98a; color: #000000; }"
    "QMenu::item:disabled { color: #767676; font-weight: 500; }"
    "QMenu::separator { height: 1px; background: #cfcfcf; margin: 4px 8px; }");

// A function-local static, so the table is built once, on the first call.
const QList<QPair<QString, QString>>& context_menu_titles() {
    static const QList<QPair<QString, QString>> titles = {
        {QStringLiteral("undo"), QStringLiteral("Отменить")},
        {QStringLiteral("redo"), QStringLiteral("Вернуть")},
        {QStringLiteral("cut"), QStringLiteral("Вырезать")},
        {QStringLiteral("copy"), QStringLiteral("Копировать")},
        {QStringLiteral("paste"), QStringLiteral("Вставить")},
        {QStringLiteral("delete"), QStringLiteral("Удалить")},
        {QStringLiteral("select all"), QStringLiteral("Выделить всё")},
    };
    return titles;
}

void translate_context_menu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        // For example, "&Copy\tCtrl+C" gives the key "copy" and the new text "Копировать\tCtrl+C".
        const QStringList pieces = action->text().split(u'\t');
        const QString key = QString(pieces.first()).remove(u'&').trimmed().toLower();
        for (const auto& [english, russian] : context_menu_titles()) {
            if (english != key) continue;
            action->setText(pieces.size() > 1 ? russian + u'\t' + pieces.at(1) : russian);
            break;
        }
        // Icons are cleared from every non-separator entry, matched or not; an unmatched entry
        // keeps its English text.
        action->setIcon(QIcon());
    }
    menu->setStyleSheet(CONTEXT_MENU_STYLE);
}
