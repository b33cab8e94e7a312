// How far the markup limits stand above what the editor itself writes. The editor writes a long,
// richly formatted note: 200 paragraphs of 60 words, every word in a format of its own (bold,
// italic, underline, a colour, a size, by turns), a bulleted list and a 10 × 10 table. Printed:
// what that HTML holds beside each limit, and the time to check it and to read it into a note
// document.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <algorithm>

#include "common/markup_scan.h"
#include "common/note_document.h"

namespace {

constexpr int PARAGRAPHS = 200;
constexpr int WORDS = 60;

QString editor_written_note() {
    QTextDocument document;
    QTextCursor cursor(&document);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkMagenta};
    for (int paragraph = 0; paragraph < PARAGRAPHS; ++paragraph) {
        if (paragraph > 0) cursor.insertBlock();
        for (int word = 0; word < WORDS; ++word) {
            QTextCharFormat format;
            const int turn = (paragraph + word) % 6;
            format.setFontWeight(turn == 0 ? QFont::Bold : QFont::Normal);
            format.setFontItalic(turn == 1);
            format.setFontUnderline(turn == 2);
            format.setForeground(colours[word % 4]);
            format.setFontPointSize(10 + word % 12);
            cursor.insertText(QStringLiteral("слово%1 ").arg(word), format);
        }
    }
    cursor.insertBlock();
    cursor.createList(QTextListFormat::ListDisc);
    for (int item = 0; item < 20; ++item) {
        if (item > 0) cursor.insertBlock();
        cursor.insertText(QStringLiteral("пункт %1").arg(item));
    }
    cursor.insertBlock();
    QTextTable* table = cursor.insertTable(10, 10);
    for (int cell = 0; cell < 100; ++cell) {
        table->cellAt(cell / 10, cell % 10).firstCursorPosition().insertText(QString::number(cell));
    }
    return document.toHtml();
}

int elements(const QString& html) {
    static const QRegularExpression opening(QStringLiteral("<[A-Za-z]"));
    return int(html.count(opening));
}

// The deepest nesting of elements; the editor closes every element it opens.
int depth(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z0-9]+)[^>]*?(/?)>"));
    static const QStringList empty = {QStringLiteral("br"), QStringLiteral("img"),
                                      QStringLiteral("meta"), QStringLiteral("hr")};
    int now = 0;
    int deepest = 0;
    for (const QRegularExpressionMatch& match : tag.globalMatch(html)) {
        if (!match.captured(1).isEmpty()) {
            --now;
        } else if (match.captured(3).isEmpty() && !empty.contains(match.captured(2).toLower())) {
            deepest = std::max(deepest, ++now);
        }
    }
    return deepest;
}

void editor_note_beside_the_limits(benchmark::State& state) {
    const QString html = editor_written_note();
    for (auto _ : state) {
        NoteDocument document;
        benchmark::DoNotOptimize(document.set_note_html(html));
    }
    NoteDocument document;
    state.counters["shown_as_text"] = document.set_note_html(html).has_value() ? 1 : 0;
    state.counters["characters"] = double(html.size());
    state.counters["characters_limit"] = double(markup::MAX_CHARACTERS);
    state.counters["elements"] = elements(html);
    state.counters["elements_limit"] = markup::MAX_ELEMENTS;
    state.counters["depth"] = depth(html);
    state.counters["depth_limit"] = markup::MAX_DEPTH;
    state.counters["runs_per_paragraph"] = WORDS;
    state.counters["runs_limit"] = markup::MAX_FORMAT_RUNS;
}

}  // namespace

BENCHMARK(editor_note_beside_the_limits)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
