/*
 * Shows a tray message, then names every unnamed button in each top-level window whose class
 * inherits QBalloonTip, found through inherits() by class name.
 */
#include "widgets/tray_message.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

void show_tray_message(QSystemTrayIcon& tray, const QString& title, const QString& text,
                       QSystemTrayIcon::MessageIcon icon, int milliseconds) {
    tray.showMessage(title, text, icon, milliseconds);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->inherits("QBalloonTip")) continue;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            // Buttons that already carry a name keep it, and a balloon left open from an earlier
            // message is visited again.
            if (button->accessibleName().isEmpty()) {
                button->setAccessibleName(QStringLiteral("Закрыть сообщение"));
            }
        }
    }
}
