#include "ico_file.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include "common/app_icon_image.h"

namespace {

constexpr int ICO_HEADER_SIZE = 6;
constexpr int ICO_ENTRY_SIZE = 16;
// Fields of a directory entry: the image's byte count and where in the file its data begins.
constexpr int ENTRY_BYTES_FIELD = 8;
constexpr int ENTRY_OFFSET_FIELD = 12;

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

}  // namespace

QByteArray ico_file_bytes(const QList<int>& sizes) {
    // Qt's writer writes one image per file, a container of its own (a single-image ICO):
    // its directory entry describes the image, whichever way its data is then stored.
    QList<QByteArray> entries_of_size;
    QList<QByteArray> images;
    for (const int size : sizes) {
        const QImage picture = draw_app_icon_image(size);
        const QByteArray single = encoded(picture, "ico");
        if (single.size() <= ICO_HEADER_SIZE + ICO_ENTRY_SIZE) return {};
        const quint32 image_offset =
            qFromLittleEndian<quint32>(single.constData() + ICO_HEADER_SIZE + ENTRY_OFFSET_FIELD);
        const QByteArray image =
            size >= ICO_PNG_FROM_SIZE ? encoded(picture, "png") : single.mid(image_offset);
        if (image.isEmpty()) return {};
        entries_of_size << single.mid(ICO_HEADER_SIZE, ICO_ENTRY_SIZE);
        images << image;
    }
    // One header, all directory entries, then the image data, each entry pointing at its data.
    QByteArray header(ICO_HEADER_SIZE, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(static_cast<quint16>(images.size()), header.data() + 4);
    QByteArray entries;
    QByteArray data;
    quint32 offset = ICO_HEADER_SIZE + ICO_ENTRY_SIZE * images.size();
    for (qsizetype index = 0; index < images.size(); ++index) {
        QByteArray entry = entries_of_size[index];
        const QByteArray& image = images[index];
        qToLittleEndian<quint32>(static_cast<quint32>(image.size()),
                                 entry.data() + ENTRY_BYTES_FIELD);
        qToLittleEndian<quint32>(offset, entry.data() + ENTRY_OFFSET_FIELD);
        entries += entry;
        data += image;
        offset += image.size();
    }
    return header + entries + data;
}
