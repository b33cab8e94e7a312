#include <QTemporaryDir>
#include <QTest>

#include "database/database.h"
#include "services/search.h"
#include "services/search_cache.h"
#include "support/note_fixture.h"

namespace {

QList<qint64> ids_of(const QList<SearchResult>& results) {
    QList<qint64> ids;
    for (const SearchResult& result : results) ids.append(result.id);
    return ids;
}

}  // namespace

Q_DECLARE_METATYPE(QList<Span>)

class TestSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blank_queries_are_inactive_in_both_modes() {
        QCOMPARE(normalise(QString()), QStringLiteral(""));
        QCOMPARE(normalise(QStringLiteral("  а+б \n")), QStringLiteral("а+б"));
        QVERIFY(!is_active(QStringLiteral(" \t\n")));
        QVERIFY(!compile_query(QStringLiteral("   "), true));
        QVERIFY(!compile_query(QString()));
        QVERIFY(match_notes({Note{.id = 1, .content = QStringLiteral("   ")}}, QStringLiteral(" "),
                            true)
                    .isEmpty());
    }

    void spans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QList<Span>>("expected");

        const QString a_plus_b = QStringLiteral("aab a+b");
        QTest::newRow("literal a+b") << a_plus_b << "a+b" << false << QList<Span>{{4, 7}};
        QTest::newRow("regex a+b") << a_plus_b << "a+b" << true << QList<Span>{{0, 3}};
        QTest::newRow("Cyrillic ignores case")
            << QStringLiteral("Привет, МИР и Мир") << QStringLiteral("мир") << false
            << QList<Span>{{8, 11}, {14, 17}};
        QTest::newRow("word boundary knows Cyrillic")
            << QStringLiteral("мирный мир") << QStringLiteral("\\bмир\\b") << true
            << QList<Span>{{7, 10}};
        QTest::newRow("lazy match-anything: one span per character, line feed included")
            << QStringLiteral("аб\nв") << ".*?" << true
            << QList<Span>{{0, 1}, {1, 2}, {2, 3}, {3, 4}};
        QTest::newRow("lookahead alone finds nothing")
            << QStringLiteral("ааа") << "(?=а)" << true << QList<Span>{};
        QTest::newRow("caret anchors at the start of the whole text")
            << QStringLiteral("a\nb") << "^b" << true << QList<Span>{};
        QTest::newRow("greedy match of 200 characters is kept")
            << QString(200, u'x') << ".*" << true << QList<Span>{{0, 200}};
        QTest::newRow("greedy match over 200 characters is dropped")
            << QString(201, u'x') << ".*" << true << QList<Span>{};
        QTest::newRow("scan resumes after a dropped match")
            << u'[' + QString(250, u'c') + QStringLiteral("] c") << "\\[.*\\]|c" << true
            << QList<Span>{{253, 254}};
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
        QCOMPARE(count_matches(text, pattern), expected.size());
    }

    void invalid_expression_fails_with_the_users_message() {
        try {
            compile_query(QStringLiteral("(абв"), true);
            QFAIL("no SearchError");
        } catch (const SearchError& error) {
            const QString prefix = QStringLiteral("Некорректное выражение: ");
            QVERIFY(error.message().startsWith(prefix));
            QVERIFY(error.message().size() > prefix.size());
        }
        QVERIFY_THROWS_EXCEPTION(SearchError,
                                 match_notes({Note{.id = 1, .content = QStringLiteral("x")}},
                                             QStringLiteral("["), true));
    }

    void snippets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("expected");

        QTest::newRow("short text is its own snippet")
            << QStringLiteral("  короткая\n\n  заметка о   главном ") << QStringLiteral("главном")
            << QStringLiteral("короткая заметка о главном");
        QTest::newRow("match at the start")
            << QStringLiteral("match ") + QStringLiteral("word ").repeated(30)
            << QStringLiteral("match")
            << QStringLiteral("match word word word word word word wor…");
        QTest::newRow("whitespace before the match does not move the window")
            << QStringLiteral("\n\n  начало   \n\n   ") + QStringLiteral("слово ").repeated(8) +
                   QStringLiteral("ЦЕЛЬ") + QStringLiteral(" хвост").repeated(12)
            << QStringLiteral("ЦЕЛЬ")
            << QStringLiteral(
                   "…ово слово слово слово слово слово ЦЕЛЬ хвост хвост хвост хвост "
                   "хвост хво…");
        const QString late_space = QString(100, u'x') + u' ' + QString(49, u'y');
        QTest::newRow("long match cut at its last space")
            << late_space + QStringLiteral(" хвост").repeated(20) << late_space
            << QString(100, u'x') + QStringLiteral("…");
        const QString early_space = QString(10, u'x') + u' ' + QString(139, u'y');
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
        const QString result = snippet(text, {{start, start + match.size()}});
        QCOMPARE(result, expected);
        QVERIFY(result.size() <= MAX_SNIPPET_LENGTH + 1);
    }

    void plain_text_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QString() << QString();
        QTest::newRow("without markup unchanged")
            << QStringLiteral("a &amp; b\n  c") << QStringLiteral("a &amp; b\n  c");
        QTest::newRow("html blocks and no-break space")
            << QStringLiteral("<p>один</p><p>два&nbsp;<b>три</b></p>")
            << QStringLiteral("один\nдва три");
    }

    void plain_text() {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        QCOMPARE(::plain_text(content), expected);
    }

    void records_keep_the_given_order() {
        const std::vector<Note> notes = {
            Note{.id = 3, .content = QStringLiteral("<p>кот и <i>кот</i></p>")},
            Note{.id = 1, .content = QStringLiteral("собака")}, Note{.id = 7, .content = QString()},
            Note{.id = 2, .content = QStringLiteral("<span style=\"color:#ff0000\">кот</span>")}};
        const QList<SearchResult> results = match_notes(notes, QStringLiteral("КОТ"));
        QCOMPARE(ids_of(results), (QList<qint64>{3, 2}));
        QCOMPARE(results[0].text, QStringLiteral("кот и кот"));
        QCOMPARE(results[0].count, 2);
        QCOMPARE(results[0].spans, (QList<Span>{{0, 3}, {6, 9}}));
        QCOMPARE(results[0].snippet, QStringLiteral("кот и кот"));
        // markup words are never matched
        QVERIFY(match_notes(notes, QStringLiteral("span")).isEmpty());
    }

    void cache_follows_saved_notes() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Database database(folder.filePath(QStringLiteral("notes.db")));
        const qint64 first = database.create_note(note_with({{"content", "<p>старый текст</p>"}}));
        database.create_note(note_with({{"content", "<p>другое</p>"}}));

        NotesProvider provider = stored_notes_provider(database);
        PlainTextCache cache;
        const auto search = [&](const QString& query) {
            const std::vector<Note> notes = provider();
            auto results = match_notes(notes, query, false,
                                       [&](const Note& note) { return cache.plain_text(note); });
            cache.retain(notes);
            return results;
        };
        QCOMPARE(ids_of(search(QStringLiteral("старый"))), QList<qint64>{first});

        Note edited = *database.get_note(first);
        edited.content = QStringLiteral("<p>новый текст</p>");
        database.save_note(edited);
        QVERIFY(search(QStringLiteral("старый")).isEmpty());
        QCOMPARE(ids_of(search(QStringLiteral("новый"))), QList<qint64>{first});

        database.delete_note(first);
        QVERIFY(search(QStringLiteral("новый")).isEmpty());
        const qint64 later = database.create_note(note_with({{"content", "новый"}}));
        QCOMPARE(ids_of(search(QStringLiteral("новый"))), QList<qint64>{later});
        database.close();
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
