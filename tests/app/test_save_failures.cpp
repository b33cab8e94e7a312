// Saving on a real full disk: the note keeps what was typed, writes it again, and the user is
// told once; quitting while nothing can be written asks before anything is lost.
#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>

#include "app/app.h"
#include "common/paths.h"
#include "support/app_parts.h"
#include "support/fake_hotkey_backend.h"
#include "support/file_faults.h"
#include "support/log_capture.h"
#include "widgets/dialogs.h"
#include "widgets/sticky_note.h"

namespace {
QApplication& application() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

QString stored_content(const QString& database_path, qint64 id) {
    SQLite::Database reader(database_path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(reader, "SELECT content FROM notes WHERE id = ?");
    query.bind(1, static_cast<int64_t>(id));
    return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QString();
}
}  // namespace

class TestSaveFailures : public QObject {
    Q_OBJECT

    std::unique_ptr<file_faults::SmallDisk> _disk;
    std::unique_ptr<App> _app;

    App& app() { return *_app; }
    StickyNote& note() { return *notes_of(app()).windows().list().front(); }
    void type(const QString& text) { note().editor()->setPlainText(text); }

private Q_SLOTS:
    void init() {
        QDir(data_dir()).removeRecursively();
        // The data folder itself lies on a disk of 2 MiB.
        _disk = std::make_unique<file_faults::SmallDisk>(2048, data_dir());
        if (!_disk->mounted()) QSKIP("mounting a small file system needs root");
        _app = std::make_unique<App>(
            application(),
            std::make_unique<FakeHotkeyBackend>(std::make_shared<FakeHotkeyBackend::State>()));
        Settings().set_save_delay_ms(200);
        app().start();
        note().set_save_delay(200);
    }
    void cleanup() {
        if (_app) app().quit();
        _app.reset();
        _disk.reset();
    }

    void a_failed_save_is_told_once_and_written_when_space_returns() {
        QSignalSpy failed(&notes_of(app()).save_status(), &SaveStatus::failed);
        QSignalSpy recovered(&notes_of(app()).save_status(), &SaveStatus::recovered);
        dialogs::DialogScript script;  // no tray here: the messages show as boxes
        _disk->fill();
        type("набрано на полном диске");
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        QCOMPARE(failed.at(0).at(0).toString(), QString("на диске нет места"));
        QVERIFY(note().unsaved());
        type("и ещё немного");
        QTest::qWait(600);
        QCOMPARE(failed.size(), 1);  // one episode, one message
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes[0].text,
                 QString("Не удалось сохранить заметку: на диске нет места.\n"
                         "Изменения не потеряны: программа повторит попытку."));

        _disk->free();
        // Written again by the retry timer, with no further keystroke.
        QTRY_COMPARE_WITH_TIMEOUT(recovered.size(), 1, 3 * StickyNote::SAVE_RETRY_MS);
        QVERIFY(!note().unsaved());
        QVERIFY(stored_content(default_db_path(), *note().record().id).contains("и ещё немного"));
        QCOMPARE(script.boxes.size(), 2);
        QCOMPARE(script.boxes[1].text, QString("Заметки снова сохраняются."));
    }

    void quitting_on_a_full_disk_asks_and_ends_with_a_failure_code() {
        dialogs::DialogScript script;
        QSignalSpy failed(&notes_of(app()).save_status(), &SaveStatus::failed);
        _disk->fill();
        type("не поместилось");
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        script.boxes.clear();  // the message of the failure itself
        script.answers = {QMessageBox::Retry, QMessageBox::Discard};
        LogCapture log;
        QTimer::singleShot(0, this, [this] { app().quit(); });
        QApplication::exec();
        QCOMPARE(app().exit_code(), 1);
        const QList<dialogs::ShownBox> questions = script.boxes;
        QCOMPARE(questions.size(), 2);  // asked again after the retry failed too
        QCOMPARE(questions[0].title, QString("Выход"));
        QCOMPARE(questions[0].text,
                 QString("Не удалось сохранить заметок: 1 (на диске нет места).\n"
                         "Повторить попытку или выйти? Несохранённые изменения будут потеряны."));
        QVERIFY(log.has("error", "Quitting with 1 notes not saved"));
    }

    // The session ends the program while it asks whether to try saving again: the question
    // closes, the program tries once more and ends, with a failure code as notes stay unsaved.
    void a_termination_signal_answers_the_quit_question() {
        {
            dialogs::DialogScript script;  // the failure's own message
            QSignalSpy failed(&notes_of(app()).save_status(), &SaveStatus::failed);
            _disk->fill();
            type("не поместилось");
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        }
        bool asked = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&asked] {
            if (asked || QApplication::activeModalWidget() == nullptr) return;
            asked = true;
            raise(SIGTERM);
        });
        poll.start(50);
        LogCapture log;
        QTimer::singleShot(0, this, [this] { app().quit(); });
        QApplication::exec();
        QVERIFY(asked);
        QCOMPARE(app().exit_code(), 1);
        QCOMPARE(log.lines_at("ERROR").filter("Failed to save note id=").size(), 2);
        QVERIFY(log.has("error", "Quitting with 1 notes not saved"));
    }

    void quitting_after_space_returned_saves_everything_and_asks_nothing() {
        dialogs::DialogScript script;
        QSignalSpy failed(&notes_of(app()).save_status(), &SaveStatus::failed);
        _disk->fill();
        type("дождалось места");
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        _disk->free();
        script.boxes.clear();
        const qint64 id = *note().record().id;
        QTimer::singleShot(0, this, [this] { app().quit(); });
        QApplication::exec();
        QCOMPARE(app().exit_code(), 0);
        // No question; only the news that saving works again.
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes[0].text, QString("Заметки снова сохраняются."));
        QVERIFY(stored_content(default_db_path(), id).contains("дождалось места"));
    }
};

QTEST_MAIN(TestSaveFailures)
#include "test_save_failures.moc"
