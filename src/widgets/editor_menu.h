#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QMenu;

// The editor's standard context menu in the program's language and look.
extern const QString CONTEXT_MENU_STYLE;
// Lower-case label of a standard editor menu entry (without "&") → its Russian label.
const QList<QPair<QString, QString>>& context_menu_titles();

// Relabels the editor's standard menu in Russian, drops the entries' icons, restyles it.
void translate_context_menu(QMenu* menu);
