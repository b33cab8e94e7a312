// The exported page in a real browser: note texts and colours are the user's own content and
// must arrive as text, never as markup or script.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "common/text_file.h"
#include "services/export_page.h"

namespace {

const QString SCRIPT_TEXT = QStringLiteral(
    "<script>document.title = \"pwned\"; "
    "document.body.appendChild(document.createElement(\"aside\"));</script>");
const QString IMAGE_TEXT =
    QStringLiteral("<img src=x onerror=\"document.body.setAttribute('data-pwned', '1')\">");
const QString QUOTES_TEXT =
    QStringLiteral("Он сказал \"да\" & 'нет' </pre></article><h2>вставка</h2>");

// A note whose editor shows `text` literally, as typing it would store it.
Note note_showing(const QString& text) {
    Note note;
    // Escaping first makes the stored HTML show the characters literally: "<b>" is stored as
    // "<p>&lt;b&gt;</p>", just as typing it into the editor would store it.
    note.content = QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
    return note;
}

// How the browser writes a text node back when it serialises the page.
QString serialised_text(const QString& text) {
    // Only &, < and > are replaced, because the browser's serialisation of a text node leaves
    // quotes as they are. & goes first so the & of later entities is not escaped again: "a<b"
    // becomes "a&lt;b".
    QString result = text;
    return result.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

}  // namespace

class TestTransferBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void page_shows_hostile_notes_as_text() {
        const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (browser.isEmpty()) QSKIP("chromium is not installed (scripts/setup installs it)");

        std::vector<Note> notes{note_showing(SCRIPT_TEXT), note_showing(IMAGE_TEXT),
                                note_showing(QUOTES_TEXT)};
        // Colour values that try to close their attribute and add an event handler or a script
        // element.
        notes[1].background_color = QStringLiteral("#fff\" onmouseover=\"x");
        notes[2].text_color =
            QStringLiteral("red;\"><script>document.title = 'pwned by colour'</script>");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath(QStringLiteral("notes.html"));
        write_text(page, build_html(notes));

        // A profile folder inside the temporary directory keeps the browser's state apart from any
        // other profile.
        const QString dom = dump_dom(browser, page, dir.filePath(QStringLiteral("profile")));
        QVERIFY2(dom.contains(QStringLiteral("<title>Заметки Pinvora</title>")), qPrintable(dom));
        // Exactly one article per note.
        QCOMPARE(dom.count(QStringLiteral("<article ")), 3);
        // Each hostile text must arrive whole inside one pre element, as text the browser wrote
        // back.
        for (const QString& text : {SCRIPT_TEXT, IMAGE_TEXT, QUOTES_TEXT})
            QVERIFY2(dom.contains(QStringLiteral("<pre>%1</pre>").arg(serialised_text(text))),
                     qPrintable(text));
        // "<aside" would only appear if the script text had run, and "data-pwned=\"" only if the
        // onerror handler had run.
        for (const char* markup :
             {"<script", "<img", "<aside", "<h2", "data-pwned=\"", "onmouseover=\""})
            QVERIFY2(!dom.contains(QLatin1String(markup)), markup);
    }

private:
    // The page's document after loading and running whatever it would run, as the browser
    // serialises it.
    static QString dump_dom(const QString& browser, const QString& page, const QString& profile) {
        QProcess process;
        process.start(
            browser,
            {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
             QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
             QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
             QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--dump-dom"),
             QUrl::fromLocalFile(page).toString()});
        // The wait is capped at two minutes. On timeout the process is killed and reaped, and an
        // empty string is returned, so the title check fails.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            qWarning("browser did not finish: %s", qPrintable(process.errorString()));
            return QString();
        }
        // A failure only warns, and whatever was printed is still returned, so the assertions
        // decide the result.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning("browser failed: %s", process.readAllStandardError().constData());
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

QTEST_MAIN(TestTransferBrowser)
#include "test_transfer_browser.moc"
