/*
 * Checks moving notes in and out of the program: the JSON export and the HTML page against sample
 * files byte for byte, reading exports back, the messages for rejected or unreadable files, value
 * conversion and refusal of content the rich-text engine cannot handle, writing text files with
 * the failure cause shown, and copying the database. init gives every test a fresh temporary
 * folder, and the helpers in the anonymous namespace turn readings into field maps or text that
 * compare directly. Reading is also checked to decide exactly as it would on the same document
 * after nlohmann's ordered_json has parsed and rewritten it.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <limits>
#include <memory>

#include "common/text_file.h"
#include "database/database.h"
#include "database/failure_text.h"
#include "services/database_copy.h"
#include "services/export_document.h"
#include "services/export_format.h"
#include "services/export_page.h"
#include "services/import_reader.h"
#include "support/file_faults.h"
#include "support/note_fixture.h"

namespace {

// A fixed time, so exports stamped with it can equal the sample files byte for byte.
const QDateTime EXPORT_TIME(QDate(2026, 9, 16), QTime(14, 3, 27));

// Takes position and size together as a QRect and spreads them over the four geometry fields;
// every other Note field keeps its default.
Note make_note(const QString& content, const QString& background, const QString& text_color,
               int font_size, bool bold, double opacity, QRect geometry) {
    Note note;
    note.content = content;
    note.background_color = background;
    note.text_color = text_color;
    note.font_size = font_size;
    note.bold = bold;
    note.opacity = opacity;
    note.x = geometry.x();
    note.y = geometry.y();
    note.width = geometry.width();
    note.height = geometry.height();
    return note;
}

// Two notes chosen for escaping: Cyrillic text, markup, guillemets, an ampersand, double quotes
// and a trailing line feed, plus a lower-case colour, a fractional opacity and a negative x; they
// are the input behind both sample files.
std::vector<Note> two_notes() {
    return {make_note(QStringLiteral("<p>Привет, мир</p>"), QStringLiteral("#FFF4A8"),
                      QStringLiteral("#222222"), 18, false, 1.0, QRect(120, 120, 380, 300)),
            make_note(QStringLiteral("Купить «молоко» & \"хлеб\"\n"), QStringLiteral("#a1b2c3"),
                      QStringLiteral("#000000"), 12, true, 0.85, QRect(-40, 2000, 200, 150))};
}

// An unopenable file gives an empty array, so it compares unequal to any non-empty expected
// content instead of stopping the test.
QByteArray read_all(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

// The TransferError message for a file's content, or an empty text when it was accepted.
QString rejection_of(const QByteArray& data) {
    try {
        // The records are discarded; only whether the call throws matters.
        parse_export_bytes(data);
    } catch (const TransferError& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// JSON written with single quotes, which these documents never hold otherwise.
QByteArray json(const char* text) {
    // Every single quote is replaced, so a text that needs a real apostrophe has to be built
    // without this helper.
    return QByteArray(text).replace('\'', '"');
}

// Wraps any notes value, list or not, in an otherwise accepted version 1 document.
QByteArray document_with_notes(const QByteArray& notes) {
    return json("{'format': 'pinvora-notes', 'version': 1, 'notes': ") + notes + "}";
}

// Every field of a record by name, so records compare and print field by field.
QVariantMap fields_of(const Note& note) {
    QVariantMap fields;
    // for_each_field hands over each field with its name, and QVariant::fromValue keeps the
    // field's own type, which converted_values checks.
    for_each_field(note, [&fields](const char* name, const auto& value) {
        fields.insert(QLatin1String(name), QVariant::fromValue(value));
    });
    return fields;
}

ImportedNote one_record(const QByteArray& element) {
    // at(0) throws if the reading returned no record.
    return parse_export_bytes(document_with_notes("[" + element + "]")).at(0);
}

QVariantMap one_note(const QByteArray& element) {
    return fields_of(one_record(element).note);
}

// What a reading gave, as text: the message of its rejection, or every field of every record.
QString outcome(const std::function<std::vector<ImportedNote>()>& read) {
    try {
        QStringList lines;
        // read runs inside the try, so a rejection becomes text instead of escaping the test.
        for (const ImportedNote& record : read()) {
            QStringList fields;
            for_each_field(record.note, [&fields](const char* name, const auto& value) {
                fields << QString("%1=%2").arg(name, QVariant::fromValue(value).toString());
            });
            // Records whose place was given gain the word placed, so has_place takes part in the
            // comparison.
            lines << fields.join(' ') + (record.has_place ? " placed" : "");
        }
        return lines.join('\n');
    } catch (const TransferError& error) {
        return "rejected: " + QString::fromUtf8(error.what());
    }
}

int note_count(const QString& path) {
    // Opened read-only; a missing file or notes table throws.
    SQLite::Database copy(path.toStdString(), SQLite::OPEN_READONLY);
    return copy.execAndGet("SELECT COUNT(*) FROM notes").getInt();
}

}  // namespace

class TestTransfer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // Assigning the new folder deletes the previous test's one, so no files carry over between
        // tests.
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
    }

    void json_file_is_written_byte_for_byte() {
        const QString path = file_in(QStringLiteral("export.json"));
        write_text(path, export_json_text(build_export(two_notes(), EXPORT_TIME)));
        // QFINDTESTDATA finds the sample file next to the test sources or the test program.
        QCOMPARE(read_all(path), read_all(QFINDTESTDATA("data/transfer_export.json")));
    }

    void html_page_is_written_byte_for_byte() {
        const QString path = file_in(QStringLiteral("export.html"));
        write_text(path, build_html(two_notes(), EXPORT_TIME));
        const QByteArray expected = read_all(QFINDTESTDATA("data/transfer_page.html"));
        // Line by line first, so that a failure names the line.
        QCOMPARE(QString::fromUtf8(read_all(path)).split(u'\n'),
                 QString::fromUtf8(expected).split(u'\n'));
        // The byte comparison still catches what the text conversion hides, such as bytes that are
        // not valid UTF-8.
        QCOMPARE(read_all(path), expected);
    }

    void exported_notes_read_back_with_the_same_fields() {
        const QString path = file_in(QStringLiteral("round.json"));
        const auto notes = two_notes();
        write_text(path, export_json_text(build_export(notes)));
        const auto records = read_export_file(path);
        QCOMPARE(records.size(), notes.size());
        // Every exported note carries its position, so each record must report has_place.
        for (std::size_t i = 0; i < notes.size(); ++i) {
            QCOMPARE(fields_of(records[i].note), fields_of(notes[i]));
            QVERIFY(records[i].has_place);
        }
    }

    // A version is accepted when missing or a whole number no greater than 1, so 0 and negatives
    // pass; other top-level members such as exported_at are ignored.
    void accepted_versions_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("missing") << json("{'format': 'pinvora-notes', 'notes': [{}]}");
        QTest::newRow("0") << json("{'format': 'pinvora-notes', 'version': 0, 'notes': [{}]}");
        QTest::newRow("negative") << json(
            "{'format': 'pinvora-notes', 'version': -3, 'notes': [{}]}");
        QTest::newRow("1, other members ignored")
            << json("{'version': 1, 'exported_at': 5, 'format': 'pinvora-notes', 'notes': [{}]}");
    }

    void accepted_versions() {
        QFETCH(QByteArray, document);
        // The document's one empty record must come back as one note.
        QCOMPARE(parse_export_bytes(document).size(), std::size_t(1));
    }

    // Messages are compared whole: the format must be the exact string, case included; a version
    // that is not a whole number up to 1 appears in the message as written, a string without its
    // quotes; notes must be a non-empty list of objects.
    void rejected_files_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        const QString not_export = QStringLiteral("Это не файл экспорта Pinvora.");
        const auto newer = [](const char* shown) {
            return QStringLiteral("Файл создан более новой версией Pinvora (версия %1).")
                .arg(shown);
        };
        QTest::newRow("array") << QByteArray("[]") << not_export;
        QTest::newRow("no format") << json("{'version': 1, 'notes': [{}]}") << not_export;
        QTest::newRow("other format")
            << json("{'format': 'Pinvora-notes', 'notes': [{}]}") << not_export;
        QTest::newRow("format not a string")
            << json("{'format': ['pinvora-notes'], 'notes': [{}]}") << not_export;
        QTest::newRow("version 2")
            << json("{'format': 'pinvora-notes', 'version': 2, 'notes': []}") << newer("2");
        // 1.0 equals one in value but is refused; only a whole-number literal counts, and the
        // message keeps its written form.
        QTest::newRow("version 1.0")
            << json("{'format': 'pinvora-notes', 'version': 1.0, 'notes': [{}]}") << newer("1.0");
        QTest::newRow("version string")
            << json("{'format': 'pinvora-notes', 'version': '1', 'notes': [{}]}") << newer("1");
        QTest::newRow("version null")
            << json("{'format': 'pinvora-notes', 'version': null, 'notes': [{}]}") << newer("null");
        QTest::newRow("no notes") << json("{'format': 'pinvora-notes'}")
                                  << QStringLiteral("В файле нет списка заметок.");
        QTest::newRow("notes object") << document_with_notes(json("{'a': {}}"))
                                      << QStringLiteral("В файле нет списка заметок.");
        QTest::newRow("notes empty")
            << document_with_notes("[]") << QStringLiteral("В файле нет ни одной заметки.");
        QTest::newRow("record not an object")
            << document_with_notes(json("[{}, 'note', {}]"))
            << QStringLiteral("Запись заметки должна быть объектом.");
        // Records are checked in order and the first bad one decides: the first record is valid,
        // the text in font_size is reported, and the list in the third record is never reached.
        QTest::newRow("bad record in the middle")
            << document_with_notes(json("[{'x': 1}, {'font_size': 'abc'}, {'bold': []}]"))
            << QStringLiteral("Недопустимое значение поля «font_size»: 'abc'");
    }

    void rejected_files() {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        const QString path = file_in(QStringLiteral("broken.json"));
        // Written to disk so the check runs through read_export_file.
        write_file(path, data);
        try {
            read_export_file(path);
            QFAIL("accepted");
        } catch (const TransferError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    // Files that never reach the document checks: the message names the place of the fault.
    void unreadable_files_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        const QString not_json = QStringLiteral("Файл не является корректным JSON: ");
        const QByteArray valid = document_with_notes("[{}]");
        // Bytes that are not UTF-8 inside a string: the message names the first bad byte and its
        // zero-based offset, here 51, the length of the text before it.
        QTest::newRow("single-byte code page")
            << json("{'format': 'pinvora-notes', 'notes': [{'content': '") +
                   QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") + "\"}]}"
            << QStringLiteral("Не удалось прочитать файл: invalid UTF-8 byte 0xcf at offset 51");
        QTest::newRow("truncated sequence")
            << QByteArray("\"\xd0")
            << QStringLiteral("Не удалось прочитать файл: invalid UTF-8 byte 0xd0 at offset 1");
        // The byte-order mark counts in the offset: its three bytes and the quote put 0xff at
        // offset 4.
        QTest::newRow("byte-order mark before a bad byte")
            << QByteArray("\xEF\xBB\xBF\"\xff\"")
            << QStringLiteral("Не удалось прочитать файл: invalid UTF-8 byte 0xff at offset 4");
        // Behind a byte-order mark even a valid document is refused, by the JSON parser at column
        // 1.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF") + valid
            << not_json + "parse error at line 1, column 1: unexpected byte-order mark";
        QTest::newRow("not JSON")
            << QByteArray("{\n  \"format\": pinvora}")
            << not_json +
                   "parse error at line 2, column 13: syntax error while parsing value - "
                   "invalid literal; last read: '\"format\": p'";
        QTest::newRow("number overflow")
            << QByteArray("{\n  \"version\": 1e400}")
            << not_json + "parse error at line 2, column 18: number overflow parsing '1e400'";
        // The valid document is 56 bytes, so the space falls in column 57 and the stray brace in
        // column 58.
        QTest::newRow("trailing data")
            << valid + " {}"
            << not_json +
                   "parse error at line 1, column 58: syntax error while parsing value - "
                   "unexpected '{'; expected end of input";
        // A NUL byte is refused at an offset equal to the document's length, 56.
        QTest::newRow("a NUL byte after the document")
            << valid + QByteArray(1, '\0') + "garbage"
            << QStringLiteral("Не удалось прочитать файл: NUL byte at offset %1").arg(valid.size());
        QTest::newRow("empty") << QByteArray()
                               << not_json +
                                      "parse error at line 1, column 1: syntax error while "
                                      "parsing value - unexpected end of input; expected "
                                      "'[', '{', or a literal";
        // The nesting limit is reported with MAX_JSON_DEPTH named in the message.
        QTest::newRow("100000 nested arrays")
            << QByteArray(100000, '[') + QByteArray(100000, ']')
            << not_json + QStringLiteral("nesting deeper than %1 levels").arg(MAX_JSON_DEPTH);
    }

    void unreadable_files() {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        QCOMPARE(rejection_of(data), message);
    }

    void nesting_up_to_the_limit_is_read() {
        // The document, the notes list and the record take three levels, so MAX_JSON_DEPTH - 3
        // arrays inside x reach the limit exactly and still parse; the record then fails only on
        // x's value, shown cut to 100 characters and an ellipsis.
        const QByteArray deep =
            QByteArray(MAX_JSON_DEPTH - 3, '[') + QByteArray(MAX_JSON_DEPTH - 3, ']');
        QCOMPARE(rejection_of(document_with_notes("[{\"x\": " + deep + "}]")),
                 QStringLiteral("Недопустимое значение поля «x»: ") + QString(100, u'[') + u'…');
    }

    // The reading never builds the whole document, yet it must decide exactly as for the parsed
    // document written out again, where repeated members are gone (the last one counts) and
    // the kept ones stand in order.
    void reading_agrees_with_the_parsed_document_data() {
        QTest::addColumn<QByteArray>("document");
        const auto row = [](const char* name, const char* text) {
            QTest::newRow(name) << json(text);
        };
        row("members in any order",
            "{'notes': [{'x': 3, 'y': 4}], 'extra': {'a': [1, {'b': 2}]}, "
            "'format': 'pinvora-notes'}");
        // The last notes list counts, so the bad x in the first one never matters.
        row("repeated notes, the last valid",
            "{'format': 'pinvora-notes', 'notes': "
            "[{'x': 'bad'}], 'notes': [{'x': 1}, {}]}");
        // The last notes is an object, so the file is refused even though an earlier list was
        // valid.
        row("repeated notes, the last no list",
            "{'format': 'pinvora-notes', 'notes': [{}], 'notes': {'a': []}}");
        row("repeated notes, the last empty",
            "{'format': 'pinvora-notes', 'notes': [{}], 'notes': []}");
        row("repeated format", "{'format': 'other', 'notes': [{}], 'format': 'pinvora-notes'}");
        row("repeated version",
            "{'format': 'pinvora-notes', 'version': 1, 'version': [2, {'a': 1}], "
            "'notes': [{}]}");
        row("version as an object",
            "{'format': 'pinvora-notes', 'version': {'b': 1, 'a': [null]}, "
            "'notes': [{}]}");
        row("repeated field, the last bad",
            "{'format': 'pinvora-notes', 'notes': [{'x': 1, 'x': 'bad'}]}");
        row("repeated field, the last good",
            "{'format': 'pinvora-notes', 'notes': [{'x': 'bad', 'x': 2, "
            "'y': 7}]}");
        row("nested values in a note",
            "{'format': 'pinvora-notes', 'notes': [{'bold': {'a': {'b': []}}, "
            "'content': 'c', 'other': [[{}]], 'opacity': '0.25'}]}");
        row("a list inside the list", "{'format': 'pinvora-notes', 'notes': [{}, [{}], {}]}");
        row("a bad record after a bad record",
            "{'format': 'pinvora-notes', 'notes': [{'content': 1}, "
            "{'x': []}]}");
        // A bad record before a newer version: which message wins depends on the order of the
        // checks, and it must match the rewritten document, whose member order is unchanged.
        row("a bad record and a newer version",
            "{'format': 'pinvora-notes', 'notes': [5], "
            "'version': 9}");
        row("no format but notes", "{'notes': [{}]}");
        row("an export inside a list", "[{'format': 'pinvora-notes', 'notes': [{}]}]");
        row("a bare string", "'pinvora-notes'");
        row("notes given as null", "{'format': 'pinvora-notes', 'notes': null}");
    }

    void reading_agrees_with_the_parsed_document() {
        QFETCH(QByteArray, document);
        // ordered_json keeps the order of members and dump writes compact JSON, so the rewritten
        // bytes are the document as a full parse sees it.
        const QByteArray rewritten =
            QByteArray::fromStdString(nlohmann::ordered_json::parse(document.toStdString()).dump());
        // Both readings become text, so rejections compare by message and successes by every
        // field.
        const QString expected = outcome([&] { return parse_export_bytes(rewritten); });
        QCOMPARE(outcome([&] { return parse_export_bytes(document); }), expected);
    }

    // Objects with tens of thousands of members: the note's own fields are still found wherever
    // they stand, whatever else surrounds them.
    void wide_objects_are_read_whole() {
        QByteArray members;
        // Each block holds 40000 unknown members with one-element lists, and the document places
        // five such blocks around the members that matter.
        for (int index = 0; index < 40000; ++index)
            members += "\"member_" + QByteArray::number(index) + "\": [" +
                       QByteArray::number(index) + "], ";
        const QByteArray document =
            "{" + members + json("'format': 'pinvora-notes', 'notes': [{'x': 'bad', ") + members +
            json("'x': 17, 'content': 'wide', ") + members + json("'bold': true}, {") + members +
            json("'y': 3}], ") + members + json("'version': 1}");
        // The first record's x comes twice with the good value last, so it must be 17; the second
        // record gives only y.
        const std::vector<ImportedNote> records = parse_export_bytes(document);
        QCOMPARE(records.size(), std::size_t(2));
        QCOMPARE(records[0].note.x, 17);
        QCOMPARE(records[0].note.content, QString("wide"));
        QVERIFY(records[0].note.bold);
        QCOMPARE(records[1].note.y, 3);
        // content was never given, so the record holds the default empty text.
        QCOMPARE(fields_of(records[1].note).value("content"), QVariant(QString("")));
    }

    // A value of any length is shown with its first hundred characters, never half of one.
    void long_values_are_cut_in_messages_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("Недопустимое значение поля «%1»: %2");
        // 1 << 20 makes a value of one megabyte.
        const QByteArray megabyte(1 << 20, 'a');
        QTest::newRow("a megabyte in a string")
            << document_with_notes("[{\"font_size\": \"" + megabyte + "\"}]")
            << bad.arg("font_size", "'" + QString(100, u'a') + "…'");
        QByteArray emoji;
        QString hundred_emoji;
        // 150 four-byte characters, of which the message must show the first 100 whole ones,
        // neither 100 bytes nor 100 UTF-16 units, either of which would split a character.
        for (int index = 0; index < 150; ++index) {
            emoji += "\xF0\x9F\x98\x80";
            if (index < 100) hundred_emoji += QStringLiteral("😀");
        }
        QTest::newRow("emoji cut between characters")
            << document_with_notes("[{\"x\": \"" + emoji + "\"}]")
            << bad.arg("x", "'" + hundred_emoji + "…'");
        QByteArray numbers = "[1";
        for (int index = 0; index < 100000; ++index) numbers += ",1";
        // A list is shown as compact JSON: the bracket, 49 pairs of 1 and comma and a final 1 make
        // the 100 characters before the ellipsis.
        QTest::newRow("a long list") << document_with_notes("[{\"width\": " + numbers + "]}]")
                                     << bad.arg("width", "[" + QString("1,").repeated(49) + "1…");
        // At exactly 100 characters no ellipsis is added and the closing quote stays.
        QTest::newRow("exactly a hundred characters stay whole")
            << document_with_notes("[{\"x\": \"" + QByteArray(100, 'b') + "\"}]")
            << bad.arg("x", "'" + QString(100, u'b') + "'");
        // A string version is shown without quotes, here cut to 100 characters with the ellipsis
        // inside the parentheses.
        QTest::newRow("a long version")
            << json("{'format': 'pinvora-notes', 'notes': [{}], 'version': '") + megabyte + "\"}"
            << QStringLiteral("Файл создан более новой версией Pinvora (версия %1…).")
                   .arg(QString(100, u'a'));
    }

    void long_values_are_cut_in_messages() {
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        QCOMPARE(rejection_of(document), message);
    }

    void a_long_unreadable_token_is_cut_in_the_message() {
        // The string never closes; the parser's last-read text starts with the quote, so only 99 z
        // characters fit before the ellipsis.
        const QString message = rejection_of("{\"notes\": \"" + QByteArray(1 << 20, 'z'));
        QVERIFY2(message.startsWith(QStringLiteral("Файл не является корректным JSON: parse error "
                                                   "at line 1, column ")),
                 qPrintable(message.left(200)));
        QVERIFY2(
            message.endsWith("missing closing quote; last read: '\"" + QString(99, u'z') + "…'"),
            qPrintable(message.left(300)));
    }

    void a_cancelled_reading_gives_no_records() {
        ReadProgress progress;
        // A cancel made before reading starts still stops the reading with ImportCancelled instead
        // of returning records.
        progress.cancel();
        QVERIFY_THROWS_EXCEPTION(ImportCancelled,
                                 parse_export_bytes(document_with_notes("[{}, {}]"), &progress));
    }

    void the_progress_reaches_the_whole_file() {
        const QString path = file_in(QStringLiteral("notes.json"));
        // 3000 default notes; at the end done must equal total, the file's size in bytes, and
        // nothing counts as cancelled.
        write_text(path, export_json_text(build_export(std::vector<Note>(3000), EXPORT_TIME)));
        ReadProgress progress;
        QCOMPARE(read_export_file(path, &progress).size(), std::size_t(3000));
        QCOMPARE(progress.total(), QFileInfo(path).size());
        QCOMPARE(progress.done(), progress.total());
        QVERIFY(!progress.cancelled());
    }

    void missing_or_unreadable_path() {
        // A missing file and a folder both fail; the message starts with the 27-character read
        // prefix, and size() > 30 requires some cause to follow it.
        for (const QString& path : {file_in(QStringLiteral("absent.json")), _dir->path()}) {
            try {
                read_export_file(path);
                QFAIL("accepted");
            } catch (const TransferError& error) {
                const QString message = QString::fromUtf8(error.what());
                QVERIFY2(message.startsWith(QStringLiteral("Не удалось прочитать файл: ")) &&
                             message.size() > 30,
                         qPrintable(message));
            }
        }
    }

    // Numbers are cut toward zero, whole-number text may carry blanks, true counts as 1, and
    // values beyond int are clamped to its limits; bold is false only for false, zero and empty
    // strings, lists or objects, so the text 'false' is true; opacity takes numbers, booleans and
    // numeric text.
    void converted_values_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char* name, const char* element, const char* field,
                            const QVariant& expected) {
            QTest::newRow(name) << json(element) << QString::fromLatin1(field) << expected;
        };
        row("fraction cut", "{'x': 10.9}", "x", 10);
        // -0.5 cut toward zero gives 0, not -1.
        row("negative fraction cut", "{'y': -0.5}", "y", 0);
        row("whole string", "{'font_size': '18'}", "font_size", 18);
        row("string with blanks", "{'width': ' -7 '}", "width", -7);
        row("true as whole", "{'height': true}", "height", 1);
        row("huge number clamped", "{'x': 1e300}", "x", std::numeric_limits<int>::max());
        row("huge negative clamped", "{'y': -1e300}", "y", std::numeric_limits<int>::min());
        // The largest unsigned 64-bit value is clamped like any other number too large for int.
        row("beyond 64 bits clamped", "{'x': 18446744073709551615}", "x",
            std::numeric_limits<int>::max());
        row("opacity string", "{'opacity': ' 0.5'}", "opacity", 0.5);
        row("opacity whole", "{'opacity': 1}", "opacity", 1.0);
        row("opacity false", "{'opacity': false}", "opacity", 0.0);
        row("bold false", "{'bold': false}", "bold", false);
        row("bold 0", "{'bold': 0}", "bold", false);
        row("bold 0.0", "{'bold': 0.0}", "bold", false);
        row("bold empty string", "{'bold': ''}", "bold", false);
        row("bold empty array", "{'bold': []}", "bold", false);
        row("bold empty object", "{'bold': {}}", "bold", false);
        row("bold string false", "{'bold': 'false'}", "bold", true);
        row("bold string no", "{'bold': 'no'}", "bold", true);
        row("bold -1", "{'bold': -1}", "bold", true);
        row("bold [0]", "{'bold': [0]}", "bold", true);
        row("colour as given", "{'text_color': '#ABCDEF'}", "text_color",
            QStringLiteral("#ABCDEF"));
        row("content unicode", "{'content': 'Ёж \\u263a'}", "content", QStringLiteral("Ёж ☺"));
    }

    void converted_values() {
        QFETCH(QByteArray, element);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const QVariant value = one_note(element).value(field);
        // The type is compared on its own so that an int cannot pass where a double or a bool is
        // expected.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }

    // Each row's name is its element; refused strings are shown in single quotes and other values
    // as compact JSON, so '18.0' fails for a whole-number field and 'nan' fails for opacity.
    void rejected_values_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* element, const char* shown) {
            QTest::newRow(element)
                << json(element)
                << QStringLiteral("Недопустимое значение поля %1").arg(QString::fromUtf8(shown));
        };
        row("{'font_size': 'abc'}", "«font_size»: 'abc'");
        row("{'font_size': '18.0'}", "«font_size»: '18.0'");
        row("{'x': ''}", "«x»: ''");
        row("{'width': [1, 2]}", "«width»: [1,2]");
        row("{'height': {'a': 'b'}}", "«height»: {\"a\":\"b\"}");
        row("{'opacity': 'half'}", "«opacity»: 'half'");
        row("{'opacity': 'nan'}", "«opacity»: 'nan'");
        row("{'opacity': []}", "«opacity»: []");
        row("{'content': 5}", "«content»: 5");
        row("{'background_color': true}", "«background_color»: true");
        row("{'text_color': ['#fff']}", "«text_color»: [\"#fff\"]");
    }

    void rejected_values() {
        QFETCH(QByteArray, element);
        QFETCH(QString, message);
        QCOMPARE(rejection_of(document_with_notes("[" + element + "]")), message);
    }

    // Contents that would hang or crash the rich-text engine, or read the user's files once
    // shown: the whole file is refused, the note named by its number and its first words.
    void hostile_notes_are_refused_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        // Builds the message for a note that points at a file; label is empty when the note has no
        // text to show, otherwise its first words in guillemets.
        const auto file_reference = [](const QString& label, const QString& address) {
            return QStringLiteral(
                       "Заметка №2%1 ссылается на файл вне заметки: '%2'. Такие ссылки "
                       "могли бы показать чужой программе ваши файлы.")
                .arg(label, address);
        };
        // Each level adds three elements, so 10,000 levels pass the element limit of 64 long
        // before the end, and that limit is what the message names.
        QTest::newRow("a table nested 10,000 deep")
            << QString("<table><tr><td>").repeated(10000) + "дно"
            << QStringLiteral(
                   "Заметка №2 («дно») слишком сложна: вложенность элементов больше 64 "
                   "уровней.");
        // Sixteen levels make 48 elements, below the element limit of 64, so the table limit of 8
        // is what triggers.
        QTest::newRow("tables nested 16 deep")
            << QString("<table><tr><td>").repeated(16) + "дно"
            << QStringLiteral(
                   "Заметка №2 («дно») слишком сложна: вложенность таблиц больше 8 "
                   "уровней.");
        // Cells inside a nested table count once for each enclosing table, so 10001 cells count
        // 20002, above 20,000.
        QTest::newRow("a wide table inside another")
            << "<table><tr><td><table><tr>" + QString("<td>a</td>").repeated(10001)
            << QStringLiteral(
                   "Заметка №2 («%1…») слишком сложна: в таблицах больше 20\u00a0000 ячеек "
                   "(вложенные считаются многократно).")
                   .arg(QString("a ").repeated(20));
        // Each span takes 14 characters, so a million of them pass the markup limit of 4,194,304;
        // the quoted words are the spans' text, 40 letters without blanks.
        QTest::newRow("1,000,000 spans")
            << QString("<span>a</span>").repeated(1000000)
            << QStringLiteral(
                   "Заметка №2 («%1…») слишком сложна: в разметке больше 4\u00a0194\u00a0304 "
                   "знаков.")
                   .arg(QString(40, u'a'));
        // Each repetition changes formatting twice, so 5000 of them give 10,000 changes in one
        // paragraph, above 2,000; the quoted text alternates a and b.
        QTest::newRow("many spans in one paragraph")
            << "<p>" + QString("<span style='color:red'>a</span><span>b</span>").repeated(5000)
            << QStringLiteral(
                   "Заметка №2 («%1…») слишком сложна: в одном абзаце больше 2\u00a0000 "
                   "смен оформления.")
                   .arg(QString("ab").repeated(20));
        QTest::newRow("the zero device")
            << QString("<img src=\"file:///dev/zero\">") << file_reference("", "file:///dev/zero");
        QTest::newRow("the password file") << QString("<p>смотри</p><img src='file:///etc/passwd'>")
                                           << file_reference(" («смотри»)", "file:///etc/passwd");
        QTest::newRow("a named pipe") << QString("<img src=\"/tmp/pinvora-pipe\">")
                                      << file_reference("", "/tmp/pinvora-pipe");
        QTest::newRow("a relative path")
            << QString("<img src=\"pictures/cat.png\">") << file_reference("", "pictures/cat.png");
        // The message shows the drive letter in lower case.
        QTest::newRow("a background picture")
            << QString("<p style=\"background-image: url(C:/Users/me/cat.png)\">кот</p>")
            << file_reference(" («кот»)", "c:/Users/me/cat.png");
        // A web address is not a local file, so the document is accepted and the message is empty.
        QTest::newRow("a web picture stays")
            << QString("<img src=\"https://example.org/a.png\">") << QString();
    }

    void hostile_notes_are_refused() {
        QFETCH(QString, content);
        QFETCH(QString, message);
        // Built with nlohmann so the content is escaped correctly whatever it holds; the first
        // note is plain, so the one under test is note 2.
        const nlohmann::ordered_json notes = {{{"content", "первая"}},
                                              {{"content", content.toStdString()}}};
        QCOMPARE(rejection_of(document_with_notes(QByteArray::fromStdString(notes.dump()))),
                 message);
    }

    void empty_and_unknown_members_give_a_fresh_note_without_place() {
        // Unknown members and nulls are ignored and leave a default Note; a place counts as given
        // only when both x and y are present.
        QCOMPARE(one_note("{}"), fields_of(Note{}));
        QCOMPARE(one_note(json("{'id': 7, 'x': null, 'content': null, 'colour': '#fff'}")),
                 fields_of(Note{}));
        QVERIFY(!one_record("{}").has_place);
        QVERIFY(!one_record(json("{'x': 5}")).has_place);
        QVERIFY(one_record(json("{'x': 5, 'y': 0}")).has_place);
    }

    void card_text_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("card_text");
        // The card shows the note's plain text escaped inside pre: markup is stripped, entities
        // are decoded and escaped again, paragraphs become lines, and a note without text gets a
        // placeholder.
        QTest::newRow("empty") << QString() << QStringLiteral("(пусто)");
        QTest::newRow("only markup") << QStringLiteral("<html><body><p><b></b></p></body></html>")
                                     << QStringLiteral("(пусто)");
        // The entities decode to a tag as text, which is escaped back to the same entities rather
        // than read as markup.
        QTest::newRow("escaped tag") << QStringLiteral("&lt;b&gt;") << QStringLiteral("&lt;b&gt;");
        QTest::newRow("quotes and ampersand")
            << QStringLiteral("a &amp; 'b' \"c\" &amp;lt;")
            << QStringLiteral("a &amp; &#x27;b&#x27; &quot;c&quot; &amp;lt;");
        QTest::newRow("lines kept")
            << QStringLiteral("<p>один</p><p>два</p>") << QStringLiteral("один\nдва");
    }

    void card_text() {
        QFETCH(QString, content);
        QFETCH(QString, card_text);
        Note note;
        note.content = content;
        QVERIFY(build_html({note}).contains(QStringLiteral("<pre>%1</pre>").arg(card_text)));
    }

    void colours_cannot_leave_their_attribute() {
        Note note;
        note.background_color = QStringLiteral("#fff\" onclick=\"alert(1)");
        note.text_color = QStringLiteral("red'><b>");
        // Quotes and angle brackets in the colours are escaped, so the injected text stays inside
        // the style attribute.
        QVERIFY(build_html({note}).contains(
            QStringLiteral("style=\"background: #fff&quot; onclick=&quot;alert(1); "
                           "color: red&#x27;&gt;&lt;b&gt;;\"")));
    }

    void meta_line_data() {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("meta");
        // Opacity is shown as a whole percentage with halves rounded to even: 0.125 gives 12.5 and
        // then 12, 0.375 gives 37.5 and then 38.
        QTest::newRow("opaque") << 1.0 << false
                                << QStringLiteral("Шрифт 18 пт&nbsp;· обычный&nbsp;· 100%");
        QTest::newRow("0.85") << 0.85 << true
                              << QStringLiteral("Шрифт 18 пт&nbsp;· жирный&nbsp;· 85%");
        QTest::newRow("half to even down")
            << 0.125 << false << QStringLiteral("Шрифт 18 пт&nbsp;· обычный&nbsp;· 12%");
        QTest::newRow("half to even up")
            << 0.375 << false << QStringLiteral("Шрифт 18 пт&nbsp;· обычный&nbsp;· 38%");
    }

    void meta_line() {
        QFETCH(double, opacity);
        QFETCH(bool, bold);
        QFETCH(QString, meta);
        Note note;
        note.opacity = opacity;
        note.bold = bold;
        QVERIFY(
            build_html({note}).contains(QStringLiteral("<div class=\"meta\">%1</div>").arg(meta)));
    }

    void default_names() {
        // The name joins a fixed prefix, the date in ISO form and the given extension; without a
        // date, today's is used.
        QCOMPARE(default_export_name(QStringLiteral("db"), QDate(2026, 9, 16)),
                 QStringLiteral("Pinvora_2026-09-16.db"));
        QCOMPARE(default_export_name(QStringLiteral("json")),
                 QStringLiteral("Pinvora_%1.json").arg(QDate::currentDate().toString(Qt::ISODate)));
    }

    void write_text_replaces_and_keeps_line_feeds() {
        const QString path = file_in(QStringLiteral("text.txt"));
        write_text(path, QStringLiteral("a much longer first version\r\n"));
        // The second, shorter write must replace the whole file rather than overwrite its start,
        // and the line feed must stay a single byte.
        write_text(path, QStringLiteral("ё\nb"));
        QCOMPARE(read_all(path), QByteArray("\xd1\x91\nb"));
    }

    // Each fault met for real; the cause reaches the user in Russian, and the target keeps
    // what it held.
    void write_text_failure_names_the_cause_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("a file where the folder should be") << "file as folder"
                                                           << "папка не найдена";
        QTest::newRow("a full disk") << "full disk"
                                     << "на диске нет места";
        QTest::newRow("an unchangeable folder") << "immutable folder"
                                                << "файл недоступен для записи";
    }

    void write_text_failure_names_the_cause() {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        QString path = file_in(QStringLiteral("out.json"));
        // The fault holders stay alive to the end of the test, so the disk stays mounted and the
        // folder stays locked while the write fails.
        std::unique_ptr<file_faults::SmallDisk> disk;
        std::unique_ptr<file_faults::ImmutableFile> locked;
        if (fault == "file as folder") {
            write_file(file_in(QStringLiteral("file")), "x");
            path = file_in(QStringLiteral("file/out.json"));
        } else if (fault == "full disk") {
            disk = std::make_unique<file_faults::SmallDisk>(64, file_in(QStringLiteral("disk")));
            if (!disk->mounted()) QSKIP("mounting a small file system needs root");
            path = disk->path() + QStringLiteral("/out.json");
            // Known old content is written first so the test can show that a failed write keeps
            // it.
            write_file(path, "old");
            // Called after the old content exists, so only the new write runs out of space.
            disk->fill();
        } else {
            write_file(path, "old");
            locked = std::make_unique<file_faults::ImmutableFile>(_dir->path());
            if (!locked->set()) QSKIP("chattr needs root and a file system that has it");
        }
        // The path cannot exist in the file-as-folder row, so there is nothing to keep there.
        const QByteArray before = QFile::exists(path) ? read_all(path) : QByteArray();
        try {
            // 100,000 two-byte characters, about 200,000 bytes in UTF-8.
            write_text(path, QString(100000, u'ж'));
            QFAIL("written");
        } catch (const std::exception& error) {
            // describe_storage_failure turns the caught exception into the short cause shown to
            // the user.
            QCOMPARE(describe_storage_failure(error), cause);
        }
        // A failed write must leave the target's earlier content untouched.
        if (QFile::exists(path)) QCOMPARE(read_all(path), before);
    }

    void database_copy_replaces_the_file() {
        Database database(file_in(QStringLiteral("notes.db")));
        database.create_note(note_with({{QStringLiteral("content"), QStringLiteral("раз")}}));
        // A second, default note makes the expected count 2.
        database.create_note();
        const QString copy = file_in(QStringLiteral("copy.db"));
        {
            SQLite::Database other(copy.toStdString(),
                                   SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            other.exec("CREATE TABLE junk (a); INSERT INTO junk VALUES (1)");
        }
        backup_database(database, copy);
        QCOMPARE(note_count(copy), 2);
        SQLite::Database check(copy.toStdString(), SQLite::OPEN_READONLY);
        // The unrelated table is gone, so the copy replaced the file instead of adding to it.
        QVERIFY(!check.tableExists("junk"));
    }

    void database_copy_failures_pass_on_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("not a database") << QStringLiteral("text.db");
        QTest::newRow("below a regular file") << QStringLiteral("text.db/copy.db");
        QTest::newRow("a folder") << QStringLiteral(".");
    }

    void database_copy_failures_pass_on() {
        QFETCH(QString, target);
        Database database(file_in(QStringLiteral("notes.db")));
        database.create_note(note_with({{QStringLiteral("content"), QStringLiteral("раз")}}));
        const QString text_file = file_in(QStringLiteral("text.db"));
        const QByteArray text(4096, 'x');
        write_file(text_file, text);
        // The write counter shows afterwards that the failed copy did not write to the source.
        const quint64 writes = database.write_count();

        // Any std::exception counts: the text file is not a database, nothing can be created below
        // a regular file, and the last target is the temporary folder itself.
        QVERIFY_THROWS_EXCEPTION(std::exception, backup_database(database, file_in(target)));
        // The text file must survive a copy that failed on it.
        QCOMPARE(read_all(text_file), text);
        QCOMPARE(database.write_count(), writes);
        // The source keeps its one note, through the open connection and when read from disk
        // again.
        QCOMPARE(database.get_all_notes().size(), std::size_t(1));
        QCOMPARE(note_count(database.path()), 1);
    }

    void closed_database_is_not_copied() {
        Database database(file_in(QStringLiteral("notes.db")));
        database.close();
        // A closed database is refused with DatabaseClosedError before any copying.
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError,
                                 backup_database(database, file_in(QStringLiteral("c.db"))));
    }

private:
    static void write_file(const QString& path, const QByteArray& data) {
        QFile file(path);
        // On failure QVERIFY returns from this helper and marks the test failed, but the calling
        // test goes on running.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Every path is resolved inside the folder of the current test.
    QString file_in(const QString& name) const { return _dir->filePath(name); }

    // Replaced by init before every test.
    std::unique_ptr<QTemporaryDir> _dir;
};

QTEST_MAIN(TestTransfer)
#include "test_transfer.moc"
