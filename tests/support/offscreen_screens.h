#pragma once

#include <qpa/qplatformnativeinterface.h>

#include <QGuiApplication>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>

// Screens of the offscreen platform, for tests that need several monitors or a monitor that
// goes away while the program runs.
inline QJsonObject offscreen_screen(const QString& name, const QRect& geometry) {
    return QJsonObject{{"name", name},
                       {"x", geometry.x()},
                       {"y", geometry.y()},
                       {"width", geometry.width()},
                       {"height", geometry.height()},
                       {"logicalDpi", 96},
                       {"logicalBaseDpi", 96},
                       {"dpr", 1}};
}

// Selects the offscreen platform with these screens; call before the application exists.
inline void use_offscreen_screens(const QString& config_path, const QJsonArray& screens) {
    QFile file(config_path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(QJsonObject{{"screens", screens}}).toJson());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config_path.toUtf8());
}

// Replaces the screens of the running offscreen platform.
inline bool change_offscreen_screens(const QJsonArray& screens) {
    // The offscreen platform's own hook: it takes the configuration and its native interface.
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    auto* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr) return false;
    auto function = reinterpret_cast<SetConfiguration>(
        native->nativeResourceForIntegration("setConfiguration"));
    if (function == nullptr) return false;
    function(QJsonObject{{"screens", screens}}, native);
    return true;
}
