/*
 * Holds the application icon read once from the icon file, plus a copy limited to the small
 * note-window sizes, both kept in heap-allocated statics. load_app_icon fills the two together;
 * until it finds the file, both stay null and create_app_icon falls back to the drawn image.
 */
#include "widgets/app_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "build_config.h"
#include "common/app_icon_image.h"

namespace {
// Never destroyed: the icons may be read until the very end of the process.
QIcon& stored_icon() {
    static QIcon* icon = new QIcon;
    return *icon;
}

QIcon& stored_note_window_icon() {
    static QIcon* icon = new QIcon;
    return *icon;
}

// Copies only those of 16, 32 and 48 that the file holds exactly, with no scaling: a file with 16
// and 256 gives an icon with just 16.
QIcon note_window_sizes_of(const QIcon& icon) {
    const QList<QSize> available = icon.availableSizes();
    QIcon small;
    for (const int side : NOTE_WINDOW_ICON_SIZES) {
        if (available.contains(QSize(side, side))) small.addPixmap(icon.pixmap(side));
    }
    return small;
}
}  // namespace

const QIcon& app_icon() {
    return stored_icon();
}

const QIcon& note_window_icon() {
    return stored_note_window_icon();
}

QString find_app_icon_file(const QString& program_dir) {
    const QDir program(program_dir);
    const QDir installed_data(program.filePath(QStringLiteral(PINVORA_DATA_DIR_FROM_PROGRAM)));
    // The program folder is tried first, so a file beside the executable wins over the installed
    // one.
    for (const QDir& folder : {program, installed_data}) {
        const QString path = folder.filePath(APP_ICON_FILE_NAME);
        if (QFileInfo::exists(path)) return QDir::cleanPath(path);
    }
    return {};
}

void load_app_icon() {
    const QString path = find_app_icon_file(QCoreApplication::applicationDirPath());
    if (path.isEmpty()) return;
    stored_icon() = QIcon(path);
    stored_note_window_icon() = note_window_sizes_of(stored_icon());
}

QIcon create_app_icon() {
    if (!app_icon().isNull()) return app_icon();
    return QIcon(QPixmap::fromImage(draw_app_icon_image()));
}
