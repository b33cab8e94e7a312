/*
 * Checks the search functions on plain strings and on notes stored through a test fixture. It
 * covers query normalising and compiling in literal and regex mode, the spans a pattern yields and
 * the limits on them, snippets cut around a match, conversion of stored markup to plain text, and
 * the StoredTexts copy of the store. search_stored runs the same chain the program uses: stored
 * rows through StoredTexts::texts and find_matches to snippet. Several cases use characters
 * outside the Basic Multilingual Plane to show that lengths and cuts count characters, not UTF-16
 * units.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QTemporaryDir>
#include <QTest>

#include "common/text.h"
#include "database/database.h"
#include "services/search.h"
#include "services/search_cache.h"
#include "support/note_fixture.h"

using namespace search;

namespace {

// Keeps the order find_matches gave, so comparisons also check ordering.
QList<qint64> ids_of(const QList<SearchResult>& results) {
    QList<qint64> ids;
    for (const SearchResult& result : results) ids.append(result.id);
    return ids;
}

// Searches notes of these contents as the program does: stored, read by the search's copy of
// the store, matched, each record with its snippet. The notes get the ids 1, 2, … in order.
QList<SearchResult> search_stored(const QStringList& contents, const QString& query,
                                  bool regex = false) {
    // A fresh fixture for each call gives an empty store, so ids start at 1 and follow the order
    // of contents.
    NoteFixture fixture;
    for (const QString& content : contents) {
        fixture.database->create_note(note_with({{"content", content}}));
    }
    StoredTexts stored(*fixture.database);
    QList<SearchResult> results = find_matches(stored.texts(), query, regex);
    // Snippets are filled here, since some comparisons read result.snippet.
    for (SearchResult& result : results) result.snippet = snippet(result.text, result.spans);
    return results;
}

// An emoji outside the Basic Multilingual Plane: one character, two UTF-16 units.
const QString EMOJI = QStringLiteral("\U0001F600");

// Whether every surrogate in `text` has its partner.
bool pairs_whole(const QString& text) {
    // A high surrogate must be directly followed by a low one, and a low one directly preceded by
    // a high one. A lone half in either place fails.
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar unit = text.at(index);
        if (unit.isHighSurrogate() &&
            (index + 1 == text.size() || !text.at(index + 1).isLowSurrogate())) {
            return false;
        }
        if (unit.isLowSurrogate() && (index == 0 || !text.at(index - 1).isHighSurrogate())) {
            return false;
        }
    }
    return true;
}

}  // namespace

// QFETCH and the data tables need QList<Span> known to the meta-type system.
Q_DECLARE_METATYPE(QList<Span>)

class TestSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blank_queries_are_inactive_in_both_modes() {
        // A null string normalises to an empty one.
        QCOMPARE(normalise(QString()), QStringLiteral(""));
        // Only the outer whitespace is trimmed; the inner "+" stays.
        QCOMPARE(normalise(QStringLiteral("  а+б \n")), QStringLiteral("а+б"));
        QVERIFY(!is_active(QStringLiteral(" \t\n")));
        // A query of only whitespace compiles to nothing, in regex mode too.
        QVERIFY(!compile_query(QStringLiteral("   "), true));
        QVERIFY(!compile_query(QString()));
        // So a blank regex finds nothing, even in a note made only of whitespace.
        QVERIFY(search_stored({QStringLiteral("   ")}, QStringLiteral(" "), true).isEmpty());
    }

    void spans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QList<Span>>("expected");

        const QString a_plus_b = QStringLiteral("aab a+b");
        // Spans are half-open [start, end). The literal "a+b" is units 4 to 7, while the regex a+b
        // matches "aab" at 0 to 3 and nothing in "a+b".
        QTest::newRow("literal a+b") << a_plus_b << "a+b" << false << QList<Span>{{4, 7}};
        QTest::newRow("regex a+b") << a_plus_b << "a+b" << true << QList<Span>{{0, 3}};
        QTest::newRow("Cyrillic ignores case")
            << QStringLiteral("Привет, МИР и Мир") << QStringLiteral("мир") << false
            << QList<Span>{{8, 11}, {14, 17}};
        QTest::newRow("word boundary knows Cyrillic")
            << QStringLiteral("мирный мир") << QStringLiteral("\\bмир\\b") << true
            << QList<Span>{{7, 10}};
        // Together with the lookahead row, this shows an empty match is never reported. .*? is
        // pushed to one character at each place, line feed included, and a bare lookahead yields
        // nothing.
        QTest::newRow("lazy match-anything: one span per character, line feed included")
            << QStringLiteral("аб\nв") << ".*?" << true
            << QList<Span>{{0, 1}, {1, 2}, {2, 3}, {3, 4}};
        QTest::newRow("lookahead alone finds nothing")
            << QStringLiteral("ааа") << "(?=а)" << true << QList<Span>{};
        // Without multiline mode, ^ matches only at offset 0, so the "b" after the line feed is
        // not found.
        QTest::newRow("caret anchors at the start of the whole text")
            << QStringLiteral("a\nb") << "^b" << true << QList<Span>{};
        QTest::newRow("greedy match of 200 characters is kept")
            << QString(200, u'x') << ".*" << true << QList<Span>{{0, 200}};
        // A match over 200 characters is dropped rather than cut short.
        QTest::newRow("greedy match over 200 characters is dropped")
            << QString(201, u'x') << ".*" << true << QList<Span>{};
        // The dropped match covers 0–251: the "[", 250 c's and the "]". Scanning resumes at its
        // end, so the c's inside it are not reported, only the c at 253 after the space at 252.
        QTest::newRow("scan resumes after a dropped match")
            << u'[' + QString(250, u'c') + QStringLiteral("] c") << "\\[.*\\]|c" << true
            << QList<Span>{{253, 254}};
        // Length counts characters: 150 emoji are 300 UTF-16 units, reported as the span 0–300,
        // and kept.
        QTest::newRow("150 emoji are 150 characters, not too long")
            << EMOJI.repeated(150) << ".+" << true << QList<Span>{{0, 300}};
        QTest::newRow("201 emoji are too long")
            << EMOJI.repeated(201) << ".+" << true << QList<Span>{};
        // In literal mode "(" is escaped, so the unbalanced bracket is found at 1–2.
        QTest::newRow("unbalanced bracket found literally")
            << QStringLiteral("f(x") << "(" << false << QList<Span>{{1, 2}};
        QTest::newRow("empty text") << QString() << "a" << false << QList<Span>{};
    }

    void spans() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, regex);
        QFETCH(QList<Span>, expected);
        const auto pattern = compile_query(query, regex);
        QCOMPARE(find_matched_spans(text, pattern), expected);
        // The count a record carries is the number of its spans.
        const QList<SearchResult> found = find_matches({{1, text}}, query, regex);
        QCOMPARE(found.isEmpty() ? 0 : found.front().count, expected.size());
    }

    void invalid_expression_fails_with_the_users_message() {
        try {
            // An unclosed group makes compilation throw SearchError.
            search::compile_query(QStringLiteral("(абв"), true);
            QFAIL("no SearchError");
        } catch (const SearchError& error) {
            const QString prefix = QStringLiteral("Некорректное выражение: ");
            QVERIFY(error.message().startsWith(prefix));
            // The prefix must be followed by the engine's own description of the error.
            QVERIFY(error.message().size() > prefix.size());
        }
        // The same error surfaces from the stored-search chain for an invalid pattern.
        QVERIFY_THROWS_EXCEPTION(SearchError,
                                 search_stored({QStringLiteral("x")}, QStringLiteral("["), true));
    }

    void snippets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("expected");

        // Whitespace runs collapse to one space and the ends are trimmed. A text that fits whole
        // gets no ellipsis.
        QTest::newRow("short text is its own snippet")
            << QStringLiteral("  короткая\n\n  заметка о   главном ") << QStringLiteral("главном")
            << QStringLiteral("короткая заметка о главном");
        // The window keeps 34 characters after the 5-character match, ending at character 39
        // inside "wor". Nothing precedes the match, so there is only a trailing ellipsis.
        QTest::newRow("match at the start")
            << QStringLiteral("match ") + QStringLiteral("word ").repeated(30)
            << QStringLiteral("match")
            << QStringLiteral("match word word word word word word wor…");
        // Leading whitespace collapses before the window is placed. 34 characters sit on each side
        // of "ЦЕЛЬ": "ово", five " слово" and a space before it; five " хвост" and " хво" after
        // it.
        QTest::newRow("whitespace before the match does not move the window")
            << QStringLiteral("\n\n  начало   \n\n   ") + QStringLiteral("слово ").repeated(8) +
                   QStringLiteral("ЦЕЛЬ") + QStringLiteral(" хвост").repeated(12)
            << QStringLiteral("ЦЕЛЬ")
            << QStringLiteral(
                   "…ово слово слово слово слово слово ЦЕЛЬ хвост хвост хвост хвост "
                   "хвост хво…");
        const QString late_space = QString(100, u'x') + u' ' + QString(49, u'y');
        // The match is 150 characters long. The cut lands on its space at 100, giving the hundred
        // x's and an ellipsis.
        QTest::newRow("long match cut at its last space")
            << late_space + QStringLiteral(" хвост").repeated(20) << late_space
            << QString(100, u'x') + QStringLiteral("…");
        const QString early_space = QString(10, u'x') + u' ' + QString(139, u'y');
        // Here the only space is at 10, too early to cut at, so the match is cut hard after 120
        // characters: 10 x's, the space and 109 y's.
        QTest::newRow("long match cut hard when the space comes early")
            << early_space + QStringLiteral(" хвост").repeated(20) << early_space
            << QString(10, u'x') + u' ' + QString(109, u'y') + QStringLiteral("…");
    }

    void snippets() {
        QFETCH(QString, text);
        QFETCH(QString, match);
        QFETCH(QString, expected);
        const qsizetype start = text.indexOf(match);
        QVERIFY(start >= 0);
        const QString result = search::snippet(text, {{start, start + match.size()}});
        QCOMPARE(result, expected);
        // One place over the limit is allowed for the ellipsis.
        QVERIFY(result.size() <= MAX_SNIPPET_LENGTH + 1);
    }

    // A cut at the limit or at the padding may fall anywhere in a text of emoji: wherever it
    // falls, it leaves whole characters and counts them, not their units.
    void snippets_never_split_a_character() {
        // Shifting by 0–59 a's moves every cut point across the emoji runs, so cuts fall on both
        // halves of the surrogate pairs.
        for (int shift = 0; shift < 60; ++shift) {
            const QString text = QString(shift, u'a') + u' ' + EMOJI.repeated(40) + u' ' +
                                 QStringLiteral("цель") + u' ' + EMOJI.repeated(90);
            const qsizetype start = text.indexOf(QStringLiteral("цель"));
            // Two ends are tried: the short match alone, and a match running to the end of the
            // text, which is cut at the length limit.
            for (const qsizetype end : {start + 4, text.size()}) {
                const QString result = search::snippet(text, {{start, end}});
                QVERIFY2(pairs_whole(result), qPrintable(QString::number(shift)));
                // toUcs4 counts code points, so each emoji counts once toward the limit.
                QVERIFY(result.toUcs4().size() <= MAX_SNIPPET_LENGTH + 1);
            }
        }
        // 34 characters of context on each side: emoji count one each.
        const QString text = EMOJI.repeated(50) + QStringLiteral(" x ") + EMOJI.repeated(50);
        // The x is at unit 101, since 50 emoji take 100 units and the space one. 33 emoji plus a
        // space give the 34 characters of context on each side.
        const QString result = search::snippet(text, {{101, 102}});  // the x
        QCOMPARE(result, QStringLiteral("…") + EMOJI.repeated(33) + QStringLiteral(" x ") +
                             EMOJI.repeated(33) + QStringLiteral("…"));
    }

    void literal_query_with_a_lone_surrogate_never_fails_data() {
        QTest::addColumn<QString>("query");
        // Each row holds a surrogate half with no partner beside it, including a low half placed
        // before a high one.
        QTest::newRow("high") << QString(QChar(0xD83D)) + u'a';
        QTest::newRow("low") << u'a' + QString(QChar(0xDE00));
        QTest::newRow("reversed pair") << QString(QChar(0xDE00)) + QChar(0xD83D);
    }

    void literal_query_with_a_lone_surrogate_never_fails() {
        QFETCH(QString, query);
        const auto pattern = search::compile_query(query);
        // In literal mode such a query still compiles to a valid pattern.
        QVERIFY(pattern && pattern->isValid());
        // It finds what the store keeps of such a text.
        QCOMPARE(ids_of(search_stored({u'x' + query}, query)), QList<qint64>{1});
    }

    void plain_text_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        // A null content gives a null result.
        QTest::newRow("null") << QString() << QString();
        // Text without markup passes through as is; entities such as &amp; are not decoded.
        QTest::newRow("without markup unchanged")
            << QStringLiteral("a &amp; b\n  c") << QStringLiteral("a &amp; b\n  c");
        // Tags are removed, paragraphs become line breaks and &nbsp; becomes a plain space.
        QTest::newRow("html blocks and no-break space")
            << QStringLiteral("<p>один</p><p>два&nbsp;<b>три</b></p>")
            << QStringLiteral("один\nдва три");
    }

    void plain_text() {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        QCOMPARE(search::plain_text(content), expected);
    }

    void records_keep_the_given_order() {
        const std::vector<NoteText> texts = {{3, QStringLiteral("кот и кот")},
                                             {1, QStringLiteral("собака")},
                                             {7, QString()},
                                             {2, QStringLiteral("кот")}};
        // Results keep the input order 3, 1, 7, 2, so 3 comes before 2, sorted neither by id nor
        // by match count. The empty text 7 yields nothing.
        QCOMPARE(ids_of(find_matches(texts, QStringLiteral("КОТ"))), (QList<qint64>{3, 2}));
        // The same texts as stored markup; spans and snippets refer to the plain text made from
        // them.
        const QStringList contents = {QStringLiteral("<p>кот и <i>кот</i></p>"),
                                      QStringLiteral("собака"), QString(),
                                      QStringLiteral("<span style=\"color:#ff0000\">кот</span>")};
        const QList<SearchResult> results = search_stored(contents, QStringLiteral("КОТ"));
        QCOMPARE(ids_of(results), (QList<qint64>{1, 4}));
        QCOMPARE(results[0].text, QStringLiteral("кот и кот"));
        QCOMPARE(results[0].count, 2);
        // The offsets are in the plain text "кот и кот", not in the markup.
        QCOMPARE(results[0].spans, (QList<Span>{{0, 3}, {6, 9}}));
        QCOMPARE(results[0].snippet, QStringLiteral("кот и кот"));
        // markup words are never matched
        QVERIFY(search_stored(contents, QStringLiteral("span")).isEmpty());
    }

    void stored_texts_follow_this_programs_writes() {
        NoteFixture fixture;
        Database& database = *fixture.database;
        const qint64 first = database.create_note(note_with({{"content", "<p>старый текст</p>"}}));
        database.create_note(note_with({{"content", "<p>другое</p>"}}));
        StoredTexts stored(database);
        // The lambda reads stored.texts() on every call, so each check sees the store as it is at
        // that moment.
        const auto search = [&](const QString& query) {
            return ids_of(search::find_matches(stored.texts(), query));
        };
        QCOMPARE(search(QStringLiteral("старый")), QList<qint64>{first});

        Note edited = *database.get_note(first);
        edited.content = QStringLiteral("<p>новый текст</p>");
        // After a save through the same Database, texts() returns the new text at once.
        database.save_note(edited);
        QVERIFY(search(QStringLiteral("старый")).isEmpty());
        QCOMPARE(search(QStringLiteral("новый")), QList<qint64>{first});

        edited.x += 40;  // a move: the row is written, the text stays
        database.save_note(edited);
        QCOMPARE(search(QStringLiteral("новый")), QList<qint64>{first});

        // A deleted note drops out, and a new one is then found under its own id.
        database.delete_note(first);
        QVERIFY(search(QStringLiteral("новый")).isEmpty());
        const qint64 later = database.create_note(note_with({{"content", "новый"}}));
        QCOMPARE(search(QStringLiteral("новый")), QList<qint64>{later});

        // An import after other writes: every imported note is found.
        const std::vector<qint64> imported = database.create_notes(
            {note_with({{"content", "ввезённая раз"}}), note_with({{"content", "ввезённая два"}})});
        // Results come in id order, matching the ids that create_notes returned.
        QCOMPARE(search(QStringLiteral("ввезённая")),
                 QList<qint64>(imported.begin(), imported.end()));
    }

    // Another process, or the sqlite3 tool, writes through a connection of its own.
    void stored_texts_see_another_connections_commit() {
        NoteFixture fixture;
        Database& database = *fixture.database;
        const qint64 id = database.create_note(note_with({{"content", "<p>до</p>"}}));
        StoredTexts stored(database);
        QCOMPARE(ids_of(search::find_matches(stored.texts(), QStringLiteral("до"))),
                 QList<qint64>{id});

        // A second connection to the same file, outside Database, as another process would use.
        SQLite::Database other(text_util::to_utf8(database.path()), SQLite::OPEN_READWRITE);
        SQLite::Statement update(other, "UPDATE notes SET content = '<p>после</p>' WHERE id = ?");
        update.bind(1, static_cast<int64_t>(id));
        update.exec();
        other.exec("INSERT INTO notes (content) VALUES ('после тоже')");

        // texts() reads that connection's commits: the update replaces "до", and the inserted row
        // follows it.
        const std::vector<NoteText> texts = stored.texts();
        QCOMPARE(texts.size(), std::size_t{2});
        QCOMPARE(texts[0].text, QStringLiteral("после"));
        QCOMPARE(texts[1].text, QStringLiteral("после тоже"));
        QVERIFY(search::find_matches(texts, QStringLiteral("до")).isEmpty());
    }

    void stored_texts_answer_nothing_once_the_store_is_closed() {
        NoteFixture fixture;
        fixture.database->create_note(note_with({{"content", "текст"}}));
        StoredTexts stored(*fixture.database);
        QCOMPARE(stored.texts().size(), std::size_t{1});
        // After close, texts() throws DatabaseClosedError rather than returning an empty list.
        fixture.database->close();
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, stored.texts());
    }

    // The preparation reads on a thread of its own; whatever is written meanwhile, before or
    // after it ends, the texts are the stored ones.
    void prepared_texts_are_the_stored_ones() {
        NoteFixture fixture;
        Database& database = *fixture.database;
        // Two hundred notes give prepare something to read while the writes below take place.
        for (int index = 0; index < 200; ++index) {
            database.create_note(
                note_with({{"content", QStringLiteral("<p>заметка %1</p>").arg(index)}}));
        }
        StoredTexts stored(database);
        // prepare begins reading on its own thread, so the save and the outside delete below race
        // with it.
        stored.prepare();
        Note first = database.get_all_notes().front();
        first.content = QStringLiteral("<p>правка</p>");
        database.save_note(first);
        SQLite::Database other(text_util::to_utf8(database.path()), SQLite::OPEN_READWRITE);
        other.exec("DELETE FROM notes WHERE id = 2");

        // texts() must reflect both writes, whatever point the background read had reached.
        const std::vector<NoteText> texts = stored.texts();
        const std::vector<Note> expected = database.get_all_notes();
        QCOMPARE(texts.size(), expected.size());
        for (std::size_t index = 0; index < texts.size(); ++index) {
            QCOMPARE(texts[index].id, *expected[index].id);
            // ::plain_text names the global function. Under using namespace search, an unqualified
            // call could also find search::plain_text.
            QCOMPARE(texts[index].text, ::plain_text(expected[index].content));
        }
        QCOMPARE(texts.front().text, QStringLiteral("правка"));
    }
};

// The GUI-less main fits these tests, since none of them creates a widget.
QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
