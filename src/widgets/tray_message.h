#pragma once

#include <QString>
#include <QSystemTrayIcon>

// Shows a message at the tray icon. Where the system has no notifications of its own, Qt draws
// the message itself with a close button that carries only an icon: it is named here, so that
// a screen reader has something to say for it.
void show_tray_message(QSystemTrayIcon& tray, const QString& title, const QString& text,
                       QSystemTrayIcon::MessageIcon icon, int milliseconds);
