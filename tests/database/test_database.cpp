/*
 * Drives Database against real SQLite files in a temporary folder. The slots cover schema creation
 * and migration, reads and writes of every note field, batches, missing rows, closed connections
 * and damaged files, and the rotating .bak.N backups taken on opening and closing. cleanup removes
 * the folder between slots, so each slot creates whatever files it needs. Separate
 * SQLite::Database connections plant old schemas, triggers and odd values, or count the rows in a
 * file or backup. LogCapture checks what the store logs, and the support helpers fake a small
 * disk, immutable files and a damaged database.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <optional>

#include "database/database.h"
#include "support/damaged_database.h"
#include "support/file_faults.h"
#include "support/log_capture.h"
#include "support/note_fixture.h"

namespace {

// Sets a file's modification time the given number of seconds in the past, so a negative value
// puts it in the future; a failed QVERIFY returns from this helper and fails the test.
void set_age(const QString& path, qint64 seconds) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                             QFileDevice::FileModificationTime));
}

// Replaces the file's whole contents; being void, it can use QVERIFY.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file reads as an empty array, so comparisons against it fail instead of
// throwing.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts the rows through its own read-only connection, so it sees only what has reached the file.
int count_rows(const QString& path) {
    SQLite::Database copy(path.toStdString(), SQLite::OPEN_READONLY);
    return copy.execAndGet("SELECT COUNT(*) FROM notes").getInt();
}

}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir _folder;
    QString path() const { return _folder.filePath("data/notes.db"); }

private Q_SLOTS:
    void init() { QVERIFY(_folder.isValid()); }
    // Removes the whole folder, with backups and the data subfolder, so no slot sees another
    // slot's files.
    void cleanup() { QDir(_folder.path()).removeRecursively(); }

    void new_file_gets_full_table_without_migrations() {
        LogCapture log;
        Database database(path());
        // A new file gets the full table at once, so no migration line is logged.
        QVERIFY(!log.contains("Migrating database"));
        const qint64 id = database.create_note();
        const auto note = database.get_note(id);
        QVERIFY(note.has_value());
        QCOMPARE(note->content, QString(""));
        // These are the column defaults a new note gets.
        QCOMPARE(note->background_color, QString("#FFF4A8"));
        QCOMPARE(note->text_color, QString("#222222"));
        QCOMPARE(note->font_size, 18);
        QCOMPARE(note->bold, false);
        QCOMPARE(note->opacity, 1.0);
        QCOMPARE(QList<int>({note->x, note->y, note->width, note->height}),
                 QList<int>({120, 120, 380, 300}));
    }

    void old_table_gets_missing_columns_in_order() {
        QDir().mkpath(_folder.filePath("data"));
        {
            // Creates a table without the opacity, x and content columns, holding one row that
            // sets only y and width.
            SQLite::Database old(path().toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            old.exec(
                "CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, background_color TEXT, "
                "text_color TEXT, font_size INTEGER, bold INTEGER, y INTEGER, width INTEGER, "
                "height INTEGER)");
            old.exec("INSERT INTO notes (y, width) VALUES (40, 500)");
        }
        LogCapture log;
        Database database(path());
        // Missing columns are added one at a time, in the full table's column order, with one INFO
        // line each.
        QCOMPARE(log.lines_at("INFO").filter("Migrating").join('|'),
                 QString("Migrating database: adding column 'opacity'|"
                         "Migrating database: adding column 'x'|"
                         "Migrating database: adding column 'content'"));
        const auto notes = database.get_all_notes();
        QCOMPARE(notes.size(), size_t(1));
        // The added columns give the existing row their defaults, while its stored y stays 40.
        QCOMPARE(notes[0].opacity, 1.0);
        QCOMPARE(notes[0].x, 120);
        QCOMPARE(notes[0].y, 40);
        QCOMPARE(notes[0].content, QString(""));
    }

    void create_stores_every_field() {
        Database database(path());
        // note_with overrides only the named fields; height is not named, so it keeps its default
        // of 300.
        const qint64 id = database.create_note(note_with({{"x", 15},
                                                          {"y", -7},
                                                          {"width", 640},
                                                          {"background_color", "#abcdef"},
                                                          {"bold", true},
                                                          {"opacity", 0.5}}));
        const auto note = database.get_note(id);
        QCOMPARE(note->x, 15);
        QCOMPARE(note->y, -7);
        QCOMPARE(note->width, 640);
        QCOMPARE(note->background_color, QString("#abcdef"));
        QCOMPARE(note->bold, true);
        QCOMPARE(note->opacity, 0.5);
        QCOMPARE(note->height, 300);
    }

    void ids_are_never_reused_and_reads_come_in_id_order() {
        Database database(path());
        const qint64 first = database.create_note();
        const qint64 second = database.create_note();
        // Deleting the highest id and creating another still gives a larger id, so a deleted id is
        // not handed out again.
        database.delete_note(second);
        const qint64 third = database.create_note();
        QVERIFY(third > second);

        // The later note is saved first, so the order read back proves get_all_notes sorts by id,
        // not by time of writing.
        Note later = *database.get_note(third);
        later.content = "later";
        database.save_note(later);
        Note earlier = *database.get_note(first);
        earlier.content = "earlier";
        database.save_note(earlier);
        const auto notes = database.get_all_notes();
        QCOMPARE(notes.size(), size_t(2));
        QCOMPARE(*notes[0].id, first);
        QCOMPARE(*notes[1].id, third);
    }

    void a_batch_is_stored_in_order_leaving_out_refused_records() {
        Database database(path());
        const qint64 before = database.create_note();
        // A rule that another program added refuses one record; the others are stored.
        SQLite::Database(path().toStdString(), SQLite::OPEN_READWRITE)
            .exec(
                "CREATE TRIGGER refuse BEFORE INSERT ON notes WHEN NEW.content = 'refused' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QStringList refusals;
        // The callback receives each refused record's exception while the batch goes on; only the
        // ids of stored notes come back, in input order.
        const auto ids = database.create_notes(
            {note_with({{"content", "first"}, {"x", 5}}), note_with({{"content", "refused"}}),
             note_with({{"content", "third"}, {"bold", true}})},
            [&refusals](const std::exception& error) { refusals << error.what(); });
        QCOMPARE(refusals, QStringList{"refused"});
        QCOMPARE(ids.size(), size_t(2));
        QVERIFY(ids[0] > before && ids[1] > ids[0]);
        QCOMPARE(database.get_note(ids[0])->x, 5);
        QCOMPARE(database.get_note(ids[1])->content, QString("third"));
        QCOMPARE(database.get_note(ids[1])->bold, true);
        // Three rows: the note stored before the batch plus the two the batch kept.
        QCOMPARE(count_rows(path()), 3);
    }

    // The disk fills up in the middle of a batch: not one of its notes is stored, the notes
    // before it stay, and the store goes on working once there is room again.
    void a_batch_that_fails_halfway_leaves_nothing() {
        // Skipped unless the small file system can be mounted over the data folder.
        file_faults::SmallDisk disk(1024, _folder.filePath("data"));
        if (!disk.mounted()) QSKIP("mounting a small file system needs root");
        Database database(path());
        database.create_note(note_with({{"content", "kept"}}));
        // 4000 notes of 500 two-byte letters each come to about 4 MB of UTF-8 text for the small
        // disk.
        std::vector<Note> batch(4000, note_with({{"content", QString(500, u'ж')}}));
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, database.create_notes(batch));
        // Both the open store and, after closing, a separate connection see only the note stored
        // before, so none of the batch was kept.
        QCOMPARE(database.get_all_notes().size(), size_t(1));
        database.close();
        QCOMPARE(count_rows(path()), 1);

        // Reopened on the same small disk, the store takes a short note again.
        Database reopened(path());
        const auto ids = reopened.create_notes({note_with({{"content", "after"}})});
        QCOMPARE(ids.size(), size_t(1));
        QCOMPARE(count_rows(path()), 2);
    }

    // Reading or deleting a note that is gone is no error; writing one is no success: what the
    // window holds would be lost without a word.
    void a_missing_row_is_no_write() {
        Database database(path());
        // Reading and deleting an id that does not exist neither throws nor creates a row.
        QVERIFY(!database.get_note(999).has_value());
        database.delete_note(999);
        Note ghost;
        ghost.id = 999;
        // write_count is unchanged after the throw, so a save that matched no row does not count
        // as a write.
        const quint64 writes = database.write_count();
        QVERIFY_THROWS_EXCEPTION(NoteMissingError, database.save_note(ghost));
        QCOMPARE(database.write_count(), writes);
        QVERIFY(database.get_all_notes().empty());
    }

    void save_writes_every_field() {
        Database database(path());
        Note note = *database.get_note(database.create_note());
        note.content = "<p>Привет</p>";
        note.background_color = "#ffd55e";
        note.text_color = "#123e7a";
        note.font_size = 30;
        note.bold = true;
        note.opacity = 0.35;
        note.x = -40;
        note.y = 900;
        note.width = 222;
        note.height = 333;
        database.save_note(note);
        const Note stored = *database.get_note(*note.id);
        QCOMPARE(stored.content, note.content);
        // Read back at its own size: every note's text is held for as long as its window lives.
        QCOMPARE(stored.content.capacity(), stored.content.size());
        QCOMPARE(stored.background_color, note.background_color);
        QCOMPARE(stored.text_color, note.text_color);
        QCOMPARE(stored.font_size, 30);
        QCOMPARE(stored.bold, true);
        QCOMPARE(stored.opacity, 0.35);
        QCOMPARE(QList<int>({stored.x, stored.y, stored.width, stored.height}),
                 QList<int>({-40, 900, 222, 333}));
    }

    // Each scope closes its connection before the next opens, so the raw UPDATE lands while no
    // Database holds the file, and the last one reads it back.
    void row_reader_fallbacks_and_conversions() {
        qint64 id = 0;
        {
            Database database(path());
            id = database.create_note();
        }
        {
            SQLite::Database raw(path().toStdString(), SQLite::OPEN_READWRITE);
            // Stores values of the wrong kind or NULL: bold as a fraction, NULL size, opacity and
            // content, a numeric string for x and a real for width.
            raw.exec(
                "UPDATE notes SET bold = 0.5, font_size = NULL, opacity = NULL, x = '33', "
                "width = 2.9, content = NULL");
        }
        Database database(path());
        const Note note = *database.get_note(id);
        // 0.5 is non-zero and reads as true, the NULLs fall back to 18 and 1.0, the string '33'
        // converts to 33, 2.9 truncates to 2, and NULL content gives a null QString rather than an
        // empty one.
        QCOMPARE(note.bold, true);
        QCOMPARE(note.font_size, 18);
        QCOMPARE(note.opacity, 1.0);
        QCOMPARE(note.x, 33);
        QCOMPARE(note.width, 2);
        QVERIFY(note.content.isNull());
    }

    // Another program may store anything in any column: each odd value is read by the loose
    // rules, and one that is no number of its field's kind keeps the field's default, so the
    // notes always open.
    void stored_values_of_another_type_never_fail_the_reading_data() {
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("logged");
        // logged says whether a "no number" warning is expected; only the word and the BLOB that
        // spells no number fall back to their defaults and log one.
        QTest::newRow("a word as the font size") << "font_size = 'large'"
                                                 << "font_size" << QVariant(18) << true;
        // A one-byte non-zero BLOB reads as true, an empty BLOB as false, and a BLOB holding
        // digits converts like text.
        QTest::newRow("a BLOB as the bold flag") << "bold = x'01'"
                                                 << "bold" << QVariant(true) << false;
        QTest::newRow("an empty BLOB as the bold flag") << "bold = x''"
                                                        << "bold" << QVariant(false) << false;
        QTest::newRow("a BLOB that spells a number") << "width = CAST('250' AS BLOB)"
                                                     << "width" << QVariant(250) << false;
        QTest::newRow("a BLOB of no number as the opacity") << "opacity = x'ff00'"
                                                            << "opacity" << QVariant(1.0) << true;
        QTest::newRow("a BLOB as the content") << "content = CAST('привет' AS BLOB)"
                                               << "content" << QVariant(QString("привет")) << false;
    }

    void stored_values_of_another_type_never_fail_the_reading() {
        QFETCH(QString, assignment);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        QFETCH(bool, logged);
        Database database(path());
        const qint64 id = database.create_note();
        // The UPDATE has no WHERE clause, so it changes the one note the table holds.
        SQLite::Database(path().toStdString(), SQLite::OPEN_READWRITE)
            .exec(("UPDATE notes SET " + assignment).toStdString());
        // The capture starts after the note is created, so only warnings from the reading are
        // seen.
        LogCapture log;
        const std::vector<Note> notes = database.get_all_notes();
        QCOMPARE(notes.size(), std::size_t(1));
        QVariant read;
        // for_each_field calls back with each field's name and value; the one named by the row is
        // kept as a QVariant for comparison.
        for_each_field(notes.front(), [&](const char* name, const auto& value) {
            if (field == QLatin1String(name)) read = QVariant::fromValue(value);
        });
        QCOMPARE(read, expected);
        QCOMPARE(
            log.has("warning", QString("Note %1: the stored %2 is no number").arg(id).arg(field)),
            logged);
    }

    void every_operation_after_close_fails() {
        Database database(path());
        const qint64 id = database.create_note();
        database.close();
        LogCapture log;
        // A second close is silent: it writes no log line at all.
        database.close();
        QVERIFY(log.lines().isEmpty());
        Note note;
        note.id = id;
        // The error text names the file whose connection is closed.
        const QString expected = "Database connection is closed (path=" + path() + ")";
        try {
            database.save_note(note);
            // Reached only if save_note returns normally.
            QFAIL("no error");
        } catch (const DatabaseClosedError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), expected);
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, database.create_note());
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, database.create_notes({Note{}}));
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, database.get_note(id));
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, database.get_all_notes());
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, database.delete_note(id));
        // The in-memory target opens fine, so the throw comes from the closed source.
        SQLite::Database other(":memory:", SQLite::OPEN_READWRITE);
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, database.backup_to(other));
    }

    void damaged_file_fails_to_open_and_nothing_is_touched() {
        QDir().mkpath(_folder.filePath("data"));
        // 8192 bytes of one letter are no SQLite file: opening throws and leaves both the file and
        // the existing backup as they were, with no generation rotated.
        const QByteArray garbage(8192, 'x');
        write_file(path(), garbage);
        write_file(path() + ".bak.1", "generation one");
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, Database{path()});
        QCOMPARE(read_file(path()), garbage);
        QCOMPARE(read_file(path() + ".bak.1"), QByteArray("generation one"));
        QVERIFY(!QFile::exists(path() + ".bak.2"));
    }

    // The first opening copies even an empty table to .bak.1, and no staging .tmp file is left
    // behind.
    void first_opening_takes_a_backup_of_the_empty_table() {
        LogCapture log;
        Database database(path());
        QVERIFY(QFile::exists(path() + ".bak.1"));
        QCOMPARE(count_rows(path() + ".bak.1"), 0);
        QVERIFY(!QFile::exists(path() + ".bak.1.tmp"));
        QVERIFY(log.contains("Database backup created: " + path() + ".bak.1 ("));
    }

    void opening_backs_up_only_when_the_newest_copy_is_old_data() {
        QTest::addColumn<qint64>("age_seconds");
        QTest::addColumn<bool>("expect_backup");
        // An opening backup is due once the newest copy is six hours old: 5h59m is too young, 6h
        // is due, and a time in the future counts as young.
        QTest::newRow("5h59m") << qint64(6 * 3600 - 60) << false;
        QTest::newRow("6h") << qint64(6 * 3600) << true;
        QTest::newRow("in the future") << qint64(-3600) << false;
    }

    void opening_backs_up_only_when_the_newest_copy_is_old() {
        QFETCH(qint64, age_seconds);
        QFETCH(bool, expect_backup);
        { Database database(path()); }
        // The first opening leaves .bak.1, whose age each row then sets.
        set_age(path() + ".bak.1", age_seconds);
        {
            Database database(path());
            // An opening backup moves .bak.1 to .bak.2; the close rotates once more, so .bak.2
            // exists in every row and .bak.3 only where the opening took a copy.
            QCOMPARE(QFile::exists(path() + ".bak.2"), expect_backup);
            database.close();
        }
        // Closing always takes one, whatever the age.
        QCOMPARE(QFile::exists(path() + ".bak.3"), expect_backup);
        QVERIFY(QFile::exists(path() + ".bak.2"));
    }

    // Five numbered generations and a close: each moves up one slot, 1 to 2 through 4 to 5, the
    // old 5 falls off, and no .bak.6 appears.
    void rotation_keeps_five_generations_and_moves_gaps_up() {
        Database database(path());
        for (int generation = 1; generation <= 5; ++generation) {
            write_file(database.backup_path(generation), QByteArray::number(generation));
        }
        database.close();
        QCOMPARE(read_file(database.backup_path(2)), QByteArray("1"));
        QCOMPARE(read_file(database.backup_path(5)), QByteArray("4"));
        QVERIFY(!QFile::exists(path() + ".bak.6"));

        for (int generation = 1; generation <= 5; ++generation) {
            QFile::remove(database.backup_path(generation));
        }
        // With only slots 1 and 3 filled, the closing backup moves each up one slot, 1 to 2 and 3
        // to 4, without filling the gap, and puts its new copy, with zero rows, at 1.
        write_file(database.backup_path(1), "one");
        write_file(database.backup_path(3), "three");
        // The newest copy is young: the opening takes none, the closing one.
        Database reopened(path());
        reopened.close();
        QCOMPARE(count_rows(database.backup_path(1)), 0);
        QCOMPARE(read_file(database.backup_path(2)), QByteArray("one"));
        QVERIFY(!QFile::exists(database.backup_path(3)));
        QCOMPARE(read_file(database.backup_path(4)), QByteArray("three"));
    }

    void legacy_backups_are_removed() {
        Database database(path());
        // Backups named .bak and .bak.old are deleted on closing, with one INFO line each.
        write_file(path() + ".bak", "legacy");
        write_file(path() + ".bak.old", "older");
        LogCapture log;
        database.close();
        QVERIFY(!QFile::exists(path() + ".bak"));
        QVERIFY(!QFile::exists(path() + ".bak.old"));
        QCOMPARE(log.lines_at("INFO").filter("Removed legacy backup").size(), 2);
    }

    void failed_copy_keeps_every_generation() {
        Database database(path());
        for (int generation = 1; generation <= 5; ++generation) {
            write_file(database.backup_path(generation), QByteArray::number(generation));
        }
        write_file(path() + ".bak", "legacy");
        // A staging path that cannot be written (a non-empty folder stands in its place).
        QVERIFY(QDir().mkpath(database.staging_path() + "/blocked"));
        LogCapture log;
        // The close logs the failure without throwing; because the copy could not be staged, no
        // generation rotates and the legacy file stays.
        database.close();
        QVERIFY(log.contains("Database backup failed (non-fatal)"));
        for (int generation = 1; generation <= 5; ++generation) {
            QCOMPARE(read_file(database.backup_path(generation)), QByteArray::number(generation));
        }
        QCOMPARE(read_file(path() + ".bak"), QByteArray("legacy"));
    }

    void a_damaged_file_never_pushes_out_a_good_backup() {
        // write_damaged_database leaves a file that fails the integrity check.
        write_damaged_database(path());
        // Five good generations, the newest old enough for a start-up backup to be due.
        {
            SQLite::Database good(_folder.filePath("good.db").toStdString(),
                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            good.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, content TEXT)");
        }
        const QByteArray good = read_file(_folder.filePath("good.db"));
        for (int generation = 1; generation <= 5; ++generation) {
            write_file(path() + ".bak." + QString::number(generation), good);
        }
        // Seven hours old, past the six hours at which an opening backup is due.
        set_age(path() + ".bak.1", 7 * 3600);
        LogCapture log;
        // One failed start a day, five days running.
        for (int start = 0; start < 5; ++start) {
            // Every opening throws, and the five good generations must survive each attempt.
            QVERIFY_THROWS_EXCEPTION(SQLite::Exception, Database{path()});
        }
        QVERIFY(log.has("error", "Database failed its integrity check"));
        // No copy of the damaged file entered any slot, and none of the good ones was rotated out.
        for (int generation = 1; generation <= 5; ++generation) {
            QCOMPARE(read_file(path() + ".bak." + QString::number(generation)), good);
        }
    }

    // Whichever slot is stuck (a folder in it, a file another program holds or the system keeps
    // unchanged), backups go on around it: it keeps what it held, no other generation is lost
    // before its time, and the user hears which copy no longer changes.
    void a_slot_that_cannot_be_replaced_is_passed_over_data() {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<int>("stuck");
        // What each slot holds after two backups: "new" the newest copy, "newer" the one before.
        QTest::addColumn<QStringList>("expected");
        // The expected contents after this close and one more open and close; the other slots
        // shift around the stuck one, e.g. stuck 3 gives newer,1,stuck,2,4 after the first close
        // and new,newer,stuck,1,2 after the second.
        QTest::newRow("folder in the oldest slot")
            << "folder" << 5 << QStringList{"new", "newer", "1", "2", "stuck"};
        QTest::newRow("immutable oldest")
            << "immutable file" << 5 << QStringList{"new", "newer", "1", "2", "stuck"};
        QTest::newRow("immutable middle")
            << "immutable file" << 3 << QStringList{"new", "newer", "stuck", "1", "2"};
        QTest::newRow("immutable newest")
            << "immutable file" << 1 << QStringList{"stuck", "new", "newer", "2", "3"};
        QTest::newRow("folder in the newest slot")
            << "folder" << 1 << QStringList{"stuck", "new", "newer", "2", "3"};
    }

    void a_slot_that_cannot_be_replaced_is_passed_over() {
        QFETCH(QString, blocker);
        QFETCH(int, stuck);
        QFETCH(QStringList, expected);
        Database database(path());
        for (int generation = 1; generation <= 5; ++generation) {
            if (generation != stuck)
                write_file(database.backup_path(generation), QByteArray::number(generation));
        }
        const QString blocked = database.backup_path(stuck);
        // The optional lets only the immutable-file rows create an ImmutableFile.
        std::optional<file_faults::ImmutableFile> immutable;
        if (blocker == "folder") {
            QFile::remove(blocked);
            QVERIFY(QDir().mkpath(blocked + "/kept"));
        } else {
            write_file(blocked, "stuck");
            immutable.emplace(blocked);
            if (!immutable->set()) QSKIP("making a file immutable with chattr needs root");
        }
        database.close();
        // The reported problem names the stuck slot's file.
        QVERIFY(database.backup_problem().contains(QString("notes.db.bak.%1").arg(stuck)));
        // The first close put its copy in slot 1, or in slot 2 when slot 1 is stuck; its bytes are
        // kept to recognise it as "newer" after the second close.
        const QString first_copy = database.backup_path(stuck == 1 ? 2 : 1);
        const QByteArray newer = read_file(first_copy);
        Database reopened(path());
        reopened.close();
        for (int generation = 1; generation <= 5; ++generation) {
            const QString slot = reopened.backup_path(generation);
            const QString& holds = expected[generation - 1];
            if (holds == "stuck" && blocker == "folder") {
                QVERIFY(QFileInfo::exists(slot + "/kept"));
            } else if (holds == "new") {
                // The newest copy is of a table with no notes, so it has zero rows.
                QCOMPARE(count_rows(slot), 0);
            } else if (holds == "newer") {
                QCOMPARE(read_file(slot), newer);
            } else {
                QCOMPARE(read_file(slot), holds.toUtf8());
            }
        }
        // The newest copy is young, wherever it lies: the next opening takes none.
        const QDateTime newest = QFileInfo(reopened.backup_path(stuck == 1 ? 2 : 1)).lastModified();
        Database again(path());
        QCOMPARE(QFileInfo(again.backup_path(stuck == 1 ? 2 : 1)).lastModified(), newest);
    }

    void the_open_database_owns_its_files_however_they_are_named() {
        QDir().mkpath(_folder.filePath("data/sub"));
        Database database(path());
        // Builds std::filesystem paths from UTF-16 so that non-ASCII folder names survive on every
        // platform.
        const auto file_path = [](const QString& name) {
            return std::filesystem::path(name.toStdU16String());
        };
        std::filesystem::create_hard_link(file_path(path()),
                                          file_path(_folder.filePath("hard.db")));
        // Each of these reaches the open file: the file itself, its -wal and -shm companions, a
        // path through sub/.. and a hard link.
        QStringList owned{path(), path() + "-wal", path() + "-shm",
                          _folder.filePath("data/sub/../notes.db"), _folder.filePath("hard.db")};
        // Windows lets only some users make symbolic links.
        std::error_code no_symlink;
        std::filesystem::create_symlink(file_path(path()), file_path(_folder.filePath("link.db")),
                                        no_symlink);
        if (no_symlink) {
            qInfo("no symbolic link can be made here: checked without one");
        } else {
            owned << _folder.filePath("link.db");
        }
        for (const QString& own : owned) {
            QVERIFY2(database.owns_file(own), qPrintable(own));
        }
        // A backup, a different file of the same name in sub, a file that does not exist and a
        // -journal name are not owned by the open database.
        for (const QString& other : {path() + ".bak.1", _folder.filePath("data/sub/notes.db"),
                                     _folder.filePath("other.db"), path() + "-journal"}) {
            QVERIFY2(!database.owns_file(other), qPrintable(other));
        }
    }

    void backup_holds_the_newest_save() {
        Database database(path());
        Note note = *database.get_note(database.create_note());
        note.content = "saved a moment before quit";
        database.save_note(note);
        // The close backs up after the last save, so the new .bak.1 holds its content.
        database.close();
        SQLite::Database copy((path() + ".bak.1").toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(QString::fromStdString(copy.execAndGet("SELECT content FROM notes").getString()),
                 note.content);
    }

    void backup_to_replaces_a_foreign_database() {
        Database database(path());
        database.create_note(note_with({{"content", "mine"}}));
        const QString foreign_path = _folder.filePath("foreign.db");
        SQLite::Database foreign(foreign_path.toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        foreign.exec("CREATE TABLE other (value TEXT)");
        foreign.exec("INSERT INTO other VALUES ('theirs')");
        // backup_to replaces the destination whole: its own table is gone and the notes table is
        // there.
        database.backup_to(foreign);
        QVERIFY(!foreign.tableExists("other"));
        QCOMPARE(foreign.execAndGet("SELECT content FROM notes").getString(), std::string("mine"));
    }

    void a_copy_into_a_locked_database_fails_instead_of_stopping_halfway() {
        Database database(path());
        database.create_note(note_with({{"content", "mine"}}));
        const QString target = _folder.filePath("locked.db");
        SQLite::Database holder(target.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        holder.exec("CREATE TABLE other (value TEXT)");
        // The exclusive transaction on another connection locks the target; backup_to throws
        // instead of copying part, and after the rollback the holder's table is intact.
        holder.exec("BEGIN EXCLUSIVE");
        SQLite::Database destination(target.toStdString(), SQLite::OPEN_READWRITE);
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, database.backup_to(destination));
        holder.exec("ROLLBACK");
        QVERIFY(holder.tableExists("other"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
