#include "widgets/app_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "common/app_icon_image.h"

namespace {
// Never destroyed: the icon may be read until the very end of the process.
QIcon& stored_icon() {
    static QIcon* icon = new QIcon;
    return *icon;
}
}  // namespace

const QIcon& app_icon() {
    return stored_icon();
}

void load_app_icon() {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(APP_ICON_FILE_NAME);
    if (QFileInfo::exists(path)) stored_icon() = QIcon(path);
}

QIcon create_app_icon() {
    if (!app_icon().isNull()) return app_icon();
    return QIcon(QPixmap::fromImage(draw_app_icon_image()));
}
