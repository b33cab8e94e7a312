#include "widgets/app_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "build_config.h"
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

QString find_app_icon_file(const QString& program_dir) {
    const QDir program(program_dir);
    const QDir installed_data(program.filePath(QStringLiteral(PINVORA_DATA_DIR_FROM_PROGRAM)));
    for (const QDir& folder : {program, installed_data}) {
        const QString path = folder.filePath(APP_ICON_FILE_NAME);
        if (QFileInfo::exists(path)) return QDir::cleanPath(path);
    }
    return {};
}

void load_app_icon() {
    const QString path = find_app_icon_file(QCoreApplication::applicationDirPath());
    if (!path.isEmpty()) stored_icon() = QIcon(path);
}

QIcon create_app_icon() {
    if (!app_icon().isNull()) return app_icon();
    return QIcon(QPixmap::fromImage(draw_app_icon_image()));
}
