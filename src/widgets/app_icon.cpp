#include "widgets/app_icon.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QtEndian>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace {
// Never destroyed: the icon may be read until the very end of the process.
QIcon& stored_icon() {
    static QIcon* icon = new QIcon;
    return *icon;
}
}  // namespace

const QIcon& app_icon() { return stored_icon(); }

void load_app_icon() {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(APP_ICON_FILE_NAME);
    if (QFileInfo::exists(path)) stored_icon() = QIcon(path);
}

QIcon create_app_icon() {
    if (!app_icon().isNull()) return app_icon();
    return QIcon(QPixmap::fromImage(draw_app_icon_image()));
}

QImage draw_app_icon_image(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-pixel grid and scaled, so every size shows the same picture.
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(QPen(QColor("#E0B23A"), 1));
    painter.setBrush(QColor("#FFD55E"));
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
    painter.setPen(QPen(QColor("#222222"), 1));
    for (int y : {24, 32, 40}) painter.drawLine(18, y, 46, y);
    painter.drawLine(18, 52, 36, 52);
    painter.end();
    return image;
}

namespace {

constexpr int ICO_HEADER_SIZE = 6;
constexpr int ICO_ENTRY_SIZE = 16;

// One image as Qt's ICO writer encodes it: a container holding that single image.
QByteArray single_image_icon(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    return writer.write(image) ? bytes : QByteArray();
}

}  // namespace

QByteArray app_icon_file_bytes() {
    QList<QByteArray> singles;
    for (int size : {16, 32, 48, 64, 256}) {
        QByteArray single = single_image_icon(draw_app_icon_image(size));
        if (single.size() <= ICO_HEADER_SIZE + ICO_ENTRY_SIZE) return {};
        singles << single;
    }
    // Several single-image containers merged into one: one header, all directory entries,
    // then the image data, each entry pointing at its data.
    QByteArray header(ICO_HEADER_SIZE, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(static_cast<quint16>(singles.size()), header.data() + 4);
    QByteArray entries;
    QByteArray data;
    quint32 offset = ICO_HEADER_SIZE + ICO_ENTRY_SIZE * singles.size();
    for (const QByteArray& single : std::as_const(singles)) {
        QByteArray entry = single.mid(ICO_HEADER_SIZE, ICO_ENTRY_SIZE);
        const quint32 image_offset = qFromLittleEndian<quint32>(entry.constData() + 12);
        const QByteArray image = single.mid(image_offset);
        qToLittleEndian<quint32>(static_cast<quint32>(image.size()), entry.data() + 8);
        qToLittleEndian<quint32>(offset, entry.data() + 12);
        entries += entry;
        data += image;
        offset += image.size();
    }
    return header + entries + data;
}
