// A note's HTML never makes the program open a file: every way the rich-text engine knows to
// refer to one is tried on real files, watched by the system (inotify) for any opening.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QtTest>

#include "common/note_document.h"
#include "widgets/note_editor.h"

// Registered here as well, since this test also keeps an optional kind in a data column.
Q_DECLARE_METATYPE(std::optional<markup::Excess::Kind>)

namespace {

// The colour that both the picture file and the style sheet on disk paint with, so finding it in a
// rendering means one of them was loaded.
const QColor PICTURE_COLOUR(255, 0, 255);

// What was opened inside a folder while the object lived.
class OpenWatch {
public:
    // Opens a non-blocking inotify instance and watches the folder for opens and reads of the
    // folder or any file in it; if either call fails, watching() reports false.
    explicit OpenWatch(const QString& folder)
        : _descriptor(inotify_init1(IN_NONBLOCK)),
          _watch(inotify_add_watch(_descriptor, folder.toLocal8Bit().constData(),
                                   IN_OPEN | IN_ACCESS)) {}
    // Closing the inotify descriptor also removes its watch.
    ~OpenWatch() { close(_descriptor); }
    // Copying is deleted, since a copy would close the same descriptor a second time.
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const { return _watch >= 0; }
    // Drains every pending event: on the non-blocking descriptor, read returns -1 once the queue
    // is empty, which ends the loop. Each header is followed by len bytes of name, so the cursor
    // advances by the header size plus len. An event with no name concerns the watched folder
    // itself and is recorded as a dot.
    QStringList opened() const {
        QStringList names;
        // Aligned for inotify_event so that the header read through reinterpret_cast is properly
        // aligned.
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while ((length = read(_descriptor, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                names << (event->len > 0 ? QString::fromLocal8Bit(event->name) : QString("."));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int _descriptor;
    int _watch;
};

// Encodes a solid image of the given size and colour as PNG bytes in memory.
QByteArray png_of(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a base64 data address; the type defaults to PNG and is set explicitly for the SVG row.
QString data_address(const QByteArray& bytes, const char* type = "image/png") {
    return QStringLiteral("data:%1;base64,%2")
        .arg(QLatin1String(type), QString::fromLatin1(bytes.toBase64()));
}

// The document laid out and painted as a note shows it.
QImage painted(QTextDocument& document) {
    // Lays the document out 300 wide and paints it onto a white 320x400 surface, so any picture
    // drawn leaves its colour somewhere in the result.
    document.setTextWidth(300);
    QImage surface(320, 400, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    document.drawContents(&painter, QRectF(0, 0, 320, 400));
    return surface;
}

// Returns at the first pixel that matches the colour exactly; otherwise every pixel is checked.
bool shows(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

}  // namespace

class TestNoteDocument : public QObject {
    Q_OBJECT

    QTemporaryDir _folder;

    // Absolute path of a name inside the temporary folder, which lives as long as the test object.
    QString path(const QString& name) const { return _folder.filePath(name); }

private Q_SLOTS:
    // Writes the files the rows point at: a PNG in the test colour, a style sheet painting that
    // colour, and a named pipe.
    void initTestCase() {
        QFile picture(path("picture.png"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(png_of(QSize(40, 40), PICTURE_COLOUR));
        picture.close();
        QFile sheet(path("sheet.css"));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("p { color: #ff00ff; background-color: #ff00ff }");
        sheet.close();
        // Opening a FIFO for reading blocks until a writer appears, so an open of this path would
        // hang the test as well as show up in the watch.
        QCOMPARE(mkfifo(path("pipe").toLocal8Bit().constData(), 0600), 0);
        // Moves the working directory into the folder so that the relative-path row names the real
        // picture.
        QDir::setCurrent(_folder.path());
    }

    void references_to_files_open_nothing_data() {
        QTest::addColumn<QString>("html");
        const QString picture = path("picture.png");
        QTest::newRow("file address") << "<img src=\"file://" + picture + "\">";
        QTest::newRow("absolute path") << "<img src=\"" + picture + "\">";
        QTest::newRow("relative path") << QString("<img src=\"picture.png\">");
        QTest::newRow("named pipe") << "<img src=\"" + path("pipe") + "\">";
        QTest::newRow("style background")
            << "<p style=\"background-image: url(" + picture + ")\">x</p>";
        QTest::newRow("table background")
            << "<table background=\"" + picture + "\"><tr><td>x</td></tr></table>";
        QTest::newRow("body background") << "<body background=\"" + picture + "\">x</body>";
        QTest::newRow("style sheet link") << "<link rel=\"stylesheet\" type=\"text/css\" href=\"" +
                                                 path("sheet.css") + "\"><p>x</p>";
        QTest::newRow("style sheet rule")
            << "<style>p { background-image: url(" + picture + ") }</style><p>x</p>";
    }

    void references_to_files_open_nothing() {
        QFETCH(QString, html);
        // The watch starts before any document is built, so every opening during the row is
        // caught.
        OpenWatch watch(_folder.path());
        QVERIFY(watch.watching());
        NoteDocument document;
        // No excess is reported for these small inputs, so the formatting is used, yet no file is
        // read.
        QVERIFY(!document.set_note_html(html));
        const QImage image = painted(document);
        QCOMPARE(watch.opened(), QStringList());
        QVERIFY(!shows(image, PICTURE_COLOUR));
        // The reference is still recorded as pointing outside the note, so it is noticed without
        // being followed.
        QVERIFY(!document.outside_references().isEmpty());
        // Shown in a note's editor, which lays out what it reads, and pasted into it: nothing
        // either.
        NoteEditor editor;
        // The editor is given a size and shown, and grab() paints it, forcing layout and drawing
        // of the loaded note; the second grab does the same after the paste.
        editor.resize(320, 240);
        editor.show_note_html(html);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.grab();
        // fragment_from_html gives what a paste inserts, and the fragment is inserted at the
        // cursor to exercise that path too.
        const auto fragment = editor.note_document()->fragment_from_html(html);
        QVERIFY(fragment.has_value());
        editor.textCursor().insertFragment(*fragment);
        editor.grab();
        QCOMPARE(watch.opened(), QStringList());
    }

    void embedded_pictures_show_within_their_limit_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a small picture")
            << data_address(png_of(QSize(30, 30), PICTURE_COLOUR)) << true;
        // 4000 by 2200 is 8.8 million pixels, which is expected to exceed what a note may hold, so
        // nothing is drawn.
        QTest::newRow("more pixels than a note may hold")
            << data_address(png_of(QSize(4000, 2200), PICTURE_COLOUR)) << false;
        // An SVG is refused even when embedded, since a vector picture may refer to files.
        QTest::newRow("a vector picture, which may refer to files")
            << data_address(
                   "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'>"
                   "<rect width='30' height='30' fill='#ff00ff'/></svg>",
                   "image/svg+xml")
            << false;
        // Bytes that decode to no image leave nothing to draw.
        QTest::newRow("no picture at all") << data_address("not a picture") << false;
    }

    void embedded_pictures_show_within_their_limit() {
        QFETCH(QString, address);
        QFETCH(bool, shown);
        NoteDocument document;
        document.set_note_html("<p>a</p><img src=\"" + address + "\">");
        QCOMPARE(shows(painted(document), PICTURE_COLOUR), shown);
        // Embedded data addresses never count as outside references, whether they are shown or
        // refused.
        QVERIFY(document.outside_references().isEmpty());
    }

    void markup_past_a_limit_shows_its_text() {
        NoteDocument document;
        // MAX_DEPTH + 1 unclosed divs cross the depth limit.
        const QString deep = QString("<div>").repeated(markup::MAX_DEPTH + 1) + "глубоко";
        const std::optional<markup::Excess> excess = document.set_note_html(deep);
        QVERIFY(excess.has_value());
        QCOMPARE(excess->kind, markup::Excess::Kind::depth);
        // Past a limit the document keeps only the text, fragment_from_html refuses the same
        // markup, and note_plain_text gives the same text.
        QCOMPARE(document.toPlainText(), QString("глубоко"));
        QVERIFY(!document.fragment_from_html(deep));
        QCOMPARE(note_plain_text(deep), QString("глубоко"));
    }

    // What grows only when the text is laid out is measured on what the engine read, before any
    // layout: within the limits the formatting shows, past them the text.
    void layout_limits_data() {
        using Kind = markup::Excess::Kind;
        QTest::addColumn<QString>("html");
        QTest::addColumn<std::optional<Kind>>("found");
        // Opens depth tables, each of the outer depth - 1 holding the next inside a cell, and ends
        // in an open row of the innermost table followed by inner; e.g. depth 2 gives
        // <table><tr><td><table><tr> then inner. Nothing is closed.
        const auto nested = [](int depth, const QString& inner) {
            return QString("<table><tr><td>").repeated(depth - 1) + "<table><tr>" + inner;
        };
        const std::optional<Kind> none;
        QTest::newRow("tables nested to the limit")
            << nested(markup::MAX_TABLE_DEPTH, "<td>x</td>") << none;
        QTest::newRow("nested past it") << nested(markup::MAX_TABLE_DEPTH + 1, "<td>x</td>")
                                        << std::optional(Kind::table_depth);
        // One table on its own with MAX_TABLE_CELLS - 10 cells stays under the cell limit.
        QTest::newRow("a wide table of its own")
            << nested(1, QString("<td>x</td>").repeated(markup::MAX_TABLE_CELLS - 10)) << none;
        // At depth two, a row of MAX_TABLE_CELLS / 2 + 1 cells, only about half the limit, is
        // expected to cross it, so nesting makes each inner cell count for more than one.
        QTest::newRow("half as wide inside another")
            << nested(2, QString("<td>x</td>").repeated(markup::MAX_TABLE_CELLS / 2 + 1))
            << std::optional(Kind::table_cells);
        // A single cell spanning a million columns four tables deep is measured by the columns it
        // spans, not as one cell.
        QTest::newRow("spanned columns deep inside")
            << nested(4, "<td colspan=1000000>x</td>") << std::optional(Kind::table_cells);
        // Found by fuzzing: a malformed tag that the scan reads apart from the engine hid tables
        // spanning 20,480 columns five tables deep; they took 17 s to lay out.
        QFile hidden(QStringLiteral(QT_TESTCASE_SOURCEDIR
                                    "/../fuzz/note_html_corpus/unclosed_quote_hides_tables.html"));
        // The sample is read from the source tree beside the tests; the row fails if the file
        // cannot be opened.
        QVERIFY(hidden.open(QIODevice::ReadOnly));
        QTest::newRow("tables the scan reads apart")
            << QString::fromUtf8(hidden.readAll()) << std::optional(Kind::table_cells);
        // Alternating bold and italic gives two format runs per repeat, so MAX_FORMAT_RUNS / 2 + 1
        // repeats in one paragraph go just past the limit, e.g. a limit of 100 gives 51 repeats
        // and 102 runs.
        QTest::newRow("format changes in one paragraph")
            << "<p>" + QString("<b>a</b><i>b</i>").repeated(markup::MAX_FORMAT_RUNS / 2 + 1)
            << std::optional(Kind::format_runs);
        // MAX_FORMAT_RUNS paragraphs of two runs each pass, because runs are counted per paragraph
        // and a total of twice the limit does not matter.
        QTest::newRow("the same in many paragraphs")
            << QString("<p><b>a</b><i>b</i></p>").repeated(markup::MAX_FORMAT_RUNS) << none;
    }

    void layout_limits() {
        QFETCH(QString, html);
        QFETCH(std::optional<markup::Excess::Kind>, found);
        NoteDocument document;
        const std::optional<markup::Excess> excess = document.set_note_html(html);
        QCOMPARE(excess.has_value(), found.has_value());
        if (excess) {
            QCOMPARE(excess->kind, *found);
            // Even when the formatting is refused the text still shows, and the same markup cannot
            // be pasted.
            QVERIFY(!document.toPlainText().isEmpty());
            QVERIFY(!document.fragment_from_html(html));
        }
    }

    void without_rich_text_every_note_shows_its_text() {
        // Rich text is switched off here and back on before the slot ends, so later slots run with
        // it allowed.
        set_rich_text_allowed(false);
        NoteDocument document;
        // With rich text off no excess is reported, the bold and the entity reduce to text, the
        // image to nothing, and pasting markup is refused.
        QVERIFY(!document.set_note_html("<p><b>жирный</b> &amp; <img src=\"x.png\"></p>"));
        QCOMPARE(document.toPlainText(), QString("жирный & "));
        QVERIFY(!document.fragment_from_html("<b>x</b>"));
        set_rich_text_allowed(true);
        // Once rich text is allowed again, the same document loads new markup.
        document.set_note_html("<p><b>жирный</b></p>");
        QCOMPARE(document.toPlainText(), QString("жирный"));
    }
};

QTEST_MAIN(TestNoteDocument)
#include "test_note_document_posix.moc"
