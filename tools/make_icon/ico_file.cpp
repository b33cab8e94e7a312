#include "ico_file.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include "common/app_icon_image.h"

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

QByteArray ico_file_bytes(const QList<int>& sizes) {
    QList<QByteArray> singles;
    for (const int size : sizes) {
        QByteArray single = single_image_icon(draw_app_icon_image(size));
        if (single.size() <= ICO_HEADER_SIZE + ICO_ENTRY_SIZE) return {};
        singles << single;
    }
    // Qt's writer writes one image per file: the single-image containers are merged into one,
    // one header, all directory entries, then the image data, each entry pointing at its data.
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
