#include "common/note_document.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <atomic>

namespace {

std::atomic<bool> rich_text{true};

// The engine's own fallback for an image it was given no data for is to open the named file
// itself; this one stands in for every image that is not embedded.
const QImage& missing_image() {
    static const QImage image = [] {
        QImage drawn(16, 16, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(QColor(0xE6, 0xE6, 0xE6));
        QPainter painter(&drawn);
        painter.setPen(QColor(0x8A, 0x8A, 0x8A));
        painter.drawRect(0, 0, 15, 15);
        painter.drawLine(4, 4, 11, 11);
        painter.drawLine(11, 4, 4, 11);
        return drawn;
    }();
    return image;
}

bool is_embedded(const QUrl& name) {
    return name.scheme().compare(u"data", Qt::CaseInsensitive) == 0;
}

bool is_web_address(const QUrl& name) {
    const QString scheme = name.scheme();
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"https", Qt::CaseInsensitive) == 0;
}

// The bytes of a data: address, or nothing when it is too long or malformed.
std::optional<QByteArray> embedded_bytes(const QUrl& name) {
    const QString body = name.path(QUrl::FullyDecoded);
    const qsizetype comma = body.indexOf(u',');
    if (comma < 0 || body.size() - comma > NoteDocument::MAX_IMAGE_BYTES * 4 / 3 + 4)
        return std::nullopt;
    const QStringView header = QStringView(body).first(comma);
    const QStringView payload = QStringView(body).sliced(comma + 1);
    if (!header.endsWith(u";base64", Qt::CaseInsensitive)) return payload.toUtf8();
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1());
    if (!decoded) return std::nullopt;
    return decoded.decoded;
}

// The first limit of layout that what the engine read goes past: tables in tables and format
// changes in one paragraph. Measured before anything is laid out.
class StructureCheck {
public:
    std::optional<markup::Excess> found;

    explicit StructureCheck(const QTextDocument& document) {
        frame(document.rootFrame(), 0);
        for (QTextBlock block = document.begin(); block.isValid() && !found; block = block.next()) {
            int runs = 0;
            for (auto piece = block.begin(); !piece.atEnd() && !found; ++piece) {
                if (++runs > markup::MAX_FORMAT_RUNS)
                    found = {markup::Excess::Kind::format_runs, markup::MAX_FORMAT_RUNS};
            }
        }
    }

private:
    void frame(const QTextFrame* frame, int tables) {
        for (const QTextFrame* child : frame->childFrames()) {
            if (found) return;
            int depth = tables;
            if (const auto* table = qobject_cast<const QTextTable*>(child)) {
                depth = tables + 1;
                if (depth > markup::MAX_TABLE_DEPTH) {
                    found = {markup::Excess::Kind::table_depth, markup::MAX_TABLE_DEPTH};
                    return;
                }
                _cells += qint64(table->rows()) * table->columns() << (depth - 1);
                if (_cells > markup::MAX_TABLE_CELLS) {
                    found = {markup::Excess::Kind::table_cells, markup::MAX_TABLE_CELLS};
                    return;
                }
            }
            this->frame(child, depth);
        }
    }

    qint64 _cells = 0;
};

bool is_picture_format(const QByteArray& format) {
    // Formats that are pixels only: a vector format may refer to files of its own.
    return format == "png" || format == "jpeg" || format == "jpg" || format == "gif" ||
           format == "bmp";
}

}  // namespace

void set_rich_text_allowed(bool allowed) {
    rich_text = allowed;
}

bool rich_text_allowed() {
    return rich_text;
}

NoteDocument::NoteDocument(QObject* parent) : QTextDocument(parent) {}

std::optional<markup::Excess> NoteDocument::set_note_html(const QString& html) {
    _refused.clear();
    _image_pixels = 0;
    const markup::Scan scan = markup::scan(html);
    _excess = scan.excess;
    if (!_excess && rich_text_allowed()) {
        // A document that an editor shows lays out what it reads at once: what could outgrow
        // the layout's limits is read and measured in a document of its own first.
        if (scan.layout_may_grow) _excess = _layout_excess(html);
        if (!_excess) {
            _read_markup(html);
            return std::nullopt;
        }
    }
    setPlainText(markup::text_without_markup(html));
    return _excess;
}

void NoteDocument::_read_markup(const QString& html) {
    _reading_markup = true;
    setHtml(html);
    _reading_markup = false;
}

std::optional<markup::Excess> NoteDocument::_layout_excess(const QString& html) {
    NoteDocument read;
    read._read_markup(html);
    return StructureCheck(read).found;
}

std::optional<QTextDocumentFragment> NoteDocument::fragment_from_html(const QString& html) {
    if (!rich_text_allowed() || markup::excess(html)) return std::nullopt;
    _reading_markup = true;
    QTextDocumentFragment fragment = QTextDocumentFragment::fromHtml(html, this);
    _reading_markup = false;
    // Measured in a document of its own, which is never laid out.
    QTextDocument read;
    QTextCursor(&read).insertFragment(fragment);
    if (StructureCheck(read).found) return std::nullopt;
    return fragment;
}

QStringList NoteDocument::outside_references() const {
    QStringList references = _refused;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextCharFormat format = piece.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QString name = format.toImageFormat().name();
            const QUrl address(name);
            if (!is_embedded(address) && !is_web_address(address) && !references.contains(name))
                references << name;
        }
    }
    return references;
}

QVariant NoteDocument::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource && is_embedded(name)) {
        const QVariant image = _embedded_image(name);
        if (image.isValid()) return image;
    } else if (!is_web_address(name) && !is_embedded(name) && !_refused.contains(name.toString())) {
        _refused << name.toString();
    }
    if (type != QTextDocument::ImageResource || _reading_markup) return QVariant();
    addResource(type, name, missing_image());
    return missing_image();
}

QVariant NoteDocument::_embedded_image(const QUrl& name) {
    const std::optional<QByteArray> bytes = embedded_bytes(name);
    if (!bytes || bytes->size() > MAX_IMAGE_BYTES) return QVariant();
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (!is_picture_format(reader.format()) || !size.isValid() || pixels <= 0 ||
        _image_pixels + pixels > MAX_IMAGE_PIXELS) {
        return QVariant();
    }
    const QImage image = reader.read();
    if (image.isNull()) return QVariant();
    _image_pixels += pixels;
    // Kept, so that the next painting does not decode it again.
    addResource(QTextDocument::ImageResource, name, image);
    return image;
}

QString note_plain_text(const QString& html) {
    if (html.isEmpty()) return QString();
    NoteDocument document;
    document.set_note_html(html);
    return document.toPlainText();
}
