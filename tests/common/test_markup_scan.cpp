/*
 * Checks markup::excess and markup::text_without_markup against table-driven rows. Each *_data
 * slot names HTML inputs with their expected result, and the slot of the same name fetches each
 * row and compares. The limit rows are built from the markup::MAX_* constants, so they follow any
 * change to those values. A further slot passes real QTextEdit output through the scan.
 */
#include <QTextEdit>
#include <QtTest>

#include "common/markup_scan.h"

namespace {

// Concatenates piece count times; a count of zero or less gives an empty string.
QString repeated(const QString& piece, int count) {
    QString text;
    for (int index = 0; index < count; ++index) text += piece;
    return text;
}

// Wraps one x in depth opening and depth closing tags, e.g. depth 2 gives <div><div>x</div></div>,
// so the innermost element sits exactly depth levels down.
QString nested(const QString& open, const QString& close, int depth) {
    return repeated(open, depth) + QStringLiteral("x") + repeated(close, depth);
}

}  // namespace

// Registers the optional kind as a metatype so QTest can hold it in a data column and QFETCH can
// read it back.
Q_DECLARE_METATYPE(std::optional<markup::Excess::Kind>)

class TestMarkupScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each limit just reached passes and just passed is found; what a parser closes by itself
    // or never reads as markup does not count.
    void limits_data() {
        using Kind = markup::Excess::Kind;
        QTest::addColumn<QString>("html");
        QTest::addColumn<std::optional<Kind>>("found");
        // An empty optional is the expected result of every row where no limit is crossed.
        const std::optional<Kind> none;
        QTest::newRow("plain text") << QString("кот и пёс") << none;
        // MAX_CHARACTERS / 3 copies of a three-character piece give at most MAX_CHARACTERS
        // characters, so this row sits at or just under the limit.
        QTest::newRow("characters at the limit")
            << QString("ab ").repeated(markup::MAX_CHARACTERS / 3) << none;
        QTest::newRow("characters past it")
            << QString(markup::MAX_CHARACTERS + 1, u'a') << std::optional(Kind::characters);
        QTest::newRow("elements nested to the limit")
            << nested("<div>", "</div>", markup::MAX_DEPTH) << none;
        QTest::newRow("nested past it")
            << nested("<div>", "</div>", markup::MAX_DEPTH + 1) << std::optional(Kind::depth);
        // Spans that are never closed still add to depth, MAX_DEPTH + 1 of them here.
        QTest::newRow("never closed, past it")
            << repeated("<span>", markup::MAX_DEPTH + 1) << std::optional(Kind::depth);
        // Four times MAX_DEPTH paragraph openings are expected to pass, because each new p ends
        // the one before and depth never builds up.
        QTest::newRow("paragraphs that close each other")
            << repeated("<p>a", markup::MAX_DEPTH * 4) << none;
        // Each piece is one flat element, so only the element count, not depth, crosses
        // MAX_ELEMENTS.
        QTest::newRow("elements past the limit")
            << repeated("<p>x</p>", markup::MAX_ELEMENTS + 1) << std::optional(Kind::elements);
        // MAX_WORD_LENGTH letters run straight into the bold b, so the word is one letter over the
        // limit: the tag between them does not end the word.
        QTest::newRow("a word past the limit")
            << "<p>" + QString(markup::MAX_WORD_LENGTH, u'a') + "<b>b</b></p>"
            << std::optional(Kind::word_length);
        // Two-letter words separated by spaces: the text is long, but no single word comes near
        // the limit.
        QTest::newRow("many short words")
            << QString("ab ").repeated(markup::MAX_WORD_LENGTH) << none;
        // Four paragraphs each hold a word of half the limit; a paragraph boundary ends a word, so
        // the lengths do not add up to twice the limit.
        QTest::newRow("long words in many paragraphs")
            << QString("<p>%1</p>").arg(QString(markup::MAX_WORD_LENGTH / 2, u'a')).repeated(4)
            << none;
        QTest::newRow("style rules past the limit")
            << "<style>" + repeated("p { color: red }", markup::MAX_STYLE_RULES + 1) + "</style>"
            << std::optional(Kind::style_rules);
        // A hundred div tags inside a comment and another hundred inside an attribute value are
        // never read as elements, so no depth or element limit is reached.
        QTest::newRow("markup inside comments and attributes")
            << "<!--" + repeated("<div>", 100) + "--><span title=\"" + repeated("<div>", 100) +
                   "\">x</span>"
            << none;
    }

    void limits() {
        QFETCH(QString, html);
        QFETCH(std::optional<markup::Excess::Kind>, found);
        const std::optional<markup::Excess> excess = markup::excess(html);
        // Presence must match first; the kind is compared only when both have a value, so found is
        // never dereferenced while empty.
        QCOMPARE(excess.has_value(), found.has_value());
        if (excess) QCOMPARE(excess->kind, *found);
    }

    // A long, richly formatted note as the editor itself writes it stays far within the limits.
    void what_the_editor_writes_stays_within_the_limits() {
        QTextEdit editor;
        QString html;
        // Five hundred paragraphs, each mixing bold, italic, underline, colour, size and a link,
        // followed by nested lists and a table.
        for (int paragraph = 0; paragraph < 500; ++paragraph) {
            html += QStringLiteral(
                        "<p><b>Пункт %1.</b> <i>курсив</i>, <u>подчёркнутое</u>, "
                        "<span style=\"color:#c00\">красное</span>, "
                        "<span style=\"font-size:24pt\">крупное</span> и "
                        "<a href=\"https://example.org\">ссылка</a></p>")
                        .arg(paragraph);
        }
        html += "<ul><li>раз<ul><li>два</li></ul></li></ul><table><tr><td>ячейка</td></tr></table>";
        // Round-tripping through the editor means the HTML checked is the editor's own
        // serialization, not the input built above.
        editor.setHtml(html);
        const QString written = editor.toHtml();
        QVERIFY(!markup::excess(written));
        // Besides passing the scan, the written HTML must stay under an eighth of MAX_CHARACTERS.
        QVERIFY(written.size() < markup::MAX_CHARACTERS / 8);
    }

    void text_without_markup_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // Named references and both numeric forms are decoded, with &nbsp; expected as a plain
        // space, while an unknown name stays as written.
        QTest::newRow("paragraphs and references")
            << "<p>a &amp; b&nbsp;&lt;c&gt;</p>\n<p>&#1078;&#x436; &unknown;</p>"
            << "a & b <c>\nжж &unknown;";
        // Text inside title and style is dropped; only the body's paragraph text remains.
        QTest::newRow("style sheets and titles left out")
            << "<html><head><title>T</title><style>p { x }</style></head><body><p>t</p></body>"
            << "t";
        // Whitespace is kept exactly, leading and trailing included; only br turns into a newline.
        QTest::newRow("line breaks; text as written") << "  one<br>two   three\n\tfour "
                                                      << "  one\ntwo   three\n\tfour ";
        // A 2500-letter word is expected with a zero-width space after every 1000 letters, giving
        // 1000, 1000 and 500; the short word b is left alone.
        QTest::newRow("a long word gets break opportunities")
            << QString(2500, u'a') + " b"
            << QString(1000, u'a') + QChar(0x200B) + QString(1000, u'a') + QChar(0x200B) +
                   QString(500, u'a') + " b";
        // Unclosed tags vanish, and a less-than sign followed by a space stays as text.
        QTest::newRow("unclosed tags and a lone angle") << "<div><span>a < b"
                                                        << "a < b";
    }

    void text_without_markup() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(markup::text_without_markup(html), text);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestMarkupScan)
#include "test_markup_scan.moc"
