// Random sequences of what a user and other programs do to the notes, checked after every step
// against a plain model: the store, the search's copy, the open windows and, after a restart,
// what the program shows must all agree with it. RapidCheck prints the seed of a failing
// sequence and shrinks it to the few steps that show the fault; RC_PARAMS="seed=…" repeats it.
#include <SQLiteCpp/SQLiteCpp.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>
#include <map>

#include "app/app.h"
#include "app/startup.h"
#include "common/paths.h"
#include "common/text.h"
#include "support/app_parts.h"
#include "support/fake_hotkey_backend.h"
#include "widgets/dialogs.h"
#include "widgets/sticky_note.h"

namespace {

constexpr int SAVE_DELAY_MS = 200;
// How long the program may take to notice what another program wrote.
constexpr int FOLLOW_LIMIT_MS = 3000;

QApplication& application() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

void wait_ms(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(5);
    }
}

struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

// A note as the user must find it: in the store (saved), in its window (shown).
struct ModelNote {
    QString text;          // what its window shows
    QString saved_text;    // what the store holds
    bool unsaved = false;  // typed, the pause not over
    // Where the program put a new note is its own choice: unknown until the note is moved.
    std::optional<Place> place;
    bool visible = true;
};

struct Model {
    std::map<qint64, ModelNote> notes;
    // Ids only grow: the next note, made by whichever program, gets this one.
    qint64 next_id = 1;

    void add(ModelNote note) { notes[next_id++] = std::move(note); }
    // The pause after typing is over, or the program wrote what it had at once.
    void all_saved() {
        for (auto& [id, note] : notes) {
            note.saved_text = note.text;
            note.unsaved = false;
        }
    }
    bool any_unsaved() const {
        for (const auto& [id, note] : notes)
            if (note.unsaved) return true;
        return false;
    }
};

// The running program, as the test drives it: the controller of the real program, holding the
// data folder's lock as the real start does.
struct Program {
    std::shared_ptr<FakeHotkeyBackend::State> hotkeys =
        std::make_shared<FakeHotkeyBackend::State>();
    std::unique_ptr<platform::FileLock> data_lock;
    std::unique_ptr<App> app;

    void start() {
        data_lock = lock_data_folder();
        Settings().set_save_delay_ms(SAVE_DELAY_MS);
        app = std::make_unique<App>(application(), std::make_unique<FakeHotkeyBackend>(hotkeys));
        app->start();
        settle();
    }
    // The windows of stored and imported notes open in batches; these tests stay below the
    // windows' limit, so every stored note gets one.
    void settle() const {
        const auto waiting = [this] {
            return notes_of(*app).windows().size() < notes_of(*app).stored_count();
        };
        QElapsedTimer clock;
        clock.start();
        while (waiting() && clock.elapsed() < 5000) wait_ms(10);
        wait_ms(20);
    }
    void quit() {
        app->quit();
        app.reset();
        data_lock.reset();
    }
    // The process ends without a word: nothing of the orderly end runs.
    void kill() {
        app.reset();
        data_lock.reset();
    }

    StickyNote* window(qint64 id) const { return notes_of(*app).windows().value(id); }
    // The save pause of every window ends SAVE_DELAY_MS after now.
    void end_pauses() const {
        for (StickyNote* each : notes_of(*app).windows().list())
            each->set_save_delay(SAVE_DELAY_MS);
    }
};

// A pause that outlasts every step: what is typed stays unsaved until a step ends the pause.
constexpr int PAUSE_WITHOUT_END_MS = 3600 * 1000;

using Command = rc::state::Command<Model, Program>;

std::string text_of(const std::vector<NoteText>& texts) {
    std::string out;
    for (const NoteText& note : texts)
        out += std::to_string(note.id) + ":" + text_util::to_utf8(note.text) + " ";
    return out;
}

// The text a user reads in stored HTML, by the engine itself.
QString text_of(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// What the store holds, read through a connection of its own, as plain texts and places.
std::map<qint64, std::pair<QString, Place>> stored_notes() {
    std::map<qint64, std::pair<QString, Place>> stored;
    for (const Note& note : read_all_notes(default_db_path())) {
        stored[*note.id] = {text_of(note.content), {note.x, note.y, note.width, note.height}};
    }
    return stored;
}

// Every part agrees with the model: an empty text when all do, else what differs.
std::string disagreement(const Model& model, const Program& program) {
    const auto stored = stored_notes();
    if (stored.size() != model.notes.size())
        return "the store holds " + std::to_string(stored.size()) + " notes, the model " +
               std::to_string(model.notes.size());
    for (const auto& [id, note] : model.notes) {
        const auto row = stored.find(id);
        if (row == stored.end()) return "note " + std::to_string(id) + " is not stored";
        if (row->second.first != note.saved_text)
            return "note " + std::to_string(id) + " stored as '" +
                   text_util::to_utf8(row->second.first) + "', the model saved '" +
                   text_util::to_utf8(note.saved_text) + "'";
        if (note.place && !(row->second.second == *note.place))
            return "note " + std::to_string(id) + " is stored at another place";
    }
    std::vector<NoteText> searched;
    try {
        searched = program.app->search_texts().texts();
    } catch (const std::exception& error) {
        return std::string("the search failed: ") + error.what();
    }
    std::string expected;
    for (const auto& [id, note] : model.notes)
        expected += std::to_string(id) + ":" + text_util::to_utf8(note.saved_text) + " ";
    if (text_of(searched) != expected)
        return "the search sees " + text_of(searched) + "| the model " + expected;
    const auto& windows = notes_of(*program.app).windows().list();
    if (windows.size() != model.notes.size())
        return std::to_string(windows.size()) + " windows for " +
               std::to_string(model.notes.size()) + " notes";
    for (StickyNote* window : windows) {
        const qint64 id = window->record().id.value_or(-1);
        const auto note = model.notes.find(id);
        if (note == model.notes.end())
            return "a window for note " + std::to_string(id) + " that is gone";
        if (window->editor()->toPlainText() != note->second.text)
            return "window " + std::to_string(id) + " shows '" +
                   text_util::to_utf8(window->editor()->toPlainText()) + "', the model '" +
                   text_util::to_utf8(note->second.text) + "'";
        const Place shown{window->x(), window->y(), window->width(), window->height()};
        if (!(shown == stored.at(id).second))
            return "window " + std::to_string(id) + " is not where its note is stored";
        if (window->isVisible() != note->second.visible)
            return "window " + std::to_string(id) +
                   (window->isVisible() ? " is shown" : " is hidden");
    }
    return {};
}

// Checks after a step; what another program did may take the program a moment to notice.
void check_agreement(const Model& model, const Program& program, int patience_ms = 0) {
    QElapsedTimer clock;
    clock.start();
    std::string problem = disagreement(model, program);
    while (!problem.empty() && clock.elapsed() < patience_ms) {
        wait_ms(20);
        problem = disagreement(model, program);
    }
    if (!problem.empty()) RC_FAIL(problem);
}

rc::Gen<QString> words() {
    return rc::gen::map(rc::gen::container<std::string>(rc::gen::inRange(0, 4)),
                        [](const std::string& picks) {
                            static const char* const WORDS[] = {"кот ", "dog ", "мир ", "note "};
                            QString text = QStringLiteral("w");
                            for (const char pick : picks)
                                text += QString::fromUtf8(WORDS[int(pick)]);
                            return text;
                        });
}

Place random_place() {
    return {*rc::gen::inRange(0, 300), *rc::gen::inRange(0, 200), *rc::gen::inRange(200, 400),
            *rc::gen::inRange(150, 300)};
}

qint64 pick_note(const Model& model) {
    RC_PRE(!model.notes.empty());
    std::vector<qint64> ids;
    for (const auto& [id, note] : model.notes) ids.push_back(id);
    return *rc::gen::elementOf(ids);
}

void type_into(StickyNote* window, const QString& text) {
    QTextCursor cursor(window->editor()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

// --- What a user does -----------------------------------------------------------------------

struct CreateNote : Command {
    void checkPreconditions(const Model& model) const override { RC_PRE(model.notes.size() < 8); }
    void apply(Model& model) const override { model.add({}); }
    void run(const Model& model, Program& program) const override {
        notes_of(*program.app).create_note();
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override { out << "create a note"; }
};

// Typing, then the pause after which everything typed is stored.
struct Type : Command {
    qint64 id;
    QString text = *words();
    explicit Type(const Model& model) : id(pick_note(model)) {}
    void checkPreconditions(const Model& model) const override {
        RC_PRE(model.notes.count(id) == 1 && model.notes.at(id).visible);
    }
    void apply(Model& model) const override {
        model.notes.at(id).text += text;
        model.all_saved();
    }
    void run(const Model& model, Program& program) const override {
        type_into(program.window(id), text);
        program.end_pauses();
        wait_ms(SAVE_DELAY_MS + 100);
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override {
        out << "type '" << text_util::to_utf8(text) << "' into " << id << " and pause";
    }
};

// Typing, and the next step comes before the pause is over.
struct TypeWithoutPause : Command {
    qint64 id;
    QString text = *words();
    explicit TypeWithoutPause(const Model& model) : id(pick_note(model)) {}
    void checkPreconditions(const Model& model) const override {
        RC_PRE(model.notes.count(id) == 1 && model.notes.at(id).visible);
    }
    void apply(Model& model) const override {
        model.notes.at(id).text += text;
        model.notes.at(id).unsaved = true;
    }
    void run(const Model& model, Program& program) const override {
        program.window(id)->set_save_delay(PAUSE_WITHOUT_END_MS);
        type_into(program.window(id), text);
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override {
        out << "type '" << text_util::to_utf8(text) << "' into " << id;
    }
};

struct Move : Command {
    qint64 id;
    Place place = random_place();
    explicit Move(const Model& model) : id(pick_note(model)) {}
    void checkPreconditions(const Model& model) const override {
        RC_PRE(model.notes.count(id) == 1 && model.notes.at(id).visible);
    }
    // A moved note is written at once, with all its window holds.
    void apply(Model& model) const override {
        ModelNote& note = model.notes.at(id);
        note.place = place;
        note.saved_text = note.text;
        note.unsaved = false;
    }
    void run(const Model& model, Program& program) const override {
        StickyNote* window = program.window(id);
        const QPoint from = window->pos() + QPoint(20, 5);
        window->begin_move(from);
        window->move_to(QPoint(place.x, place.y) + QPoint(20, 5));
        window->finish_move();
        const QPoint corner = window->geometry().bottomRight();
        window->begin_resize(corner);
        window->apply_resize(
            corner + QPoint(place.width - window->width(), place.height - window->height()));
        window->finish_resize();
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override {
        out << "move " << id << " to " << place.x << "," << place.y << " and resize to "
            << place.width << "x" << place.height;
    }
};

struct HideAll : Command {
    void apply(Model& model) const override {
        model.all_saved();
        for (auto& [id, note] : model.notes) note.visible = false;
    }
    void run(const Model& model, Program& program) const override {
        notes_of(*program.app).hide_all();
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override { out << "hide all"; }
};

struct ShowAll : Command {
    void checkPreconditions(const Model& model) const override {
        bool any_visible = false;
        for (const auto& [id, note] : model.notes) any_visible = any_visible || note.visible;
        RC_PRE(!any_visible);
    }
    void apply(Model& model) const override {
        for (auto& [id, note] : model.notes) note.visible = true;
    }
    void run(const Model& model, Program& program) const override {
        notes_of(*program.app).show_all();
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override { out << "show all"; }
};

struct Delete : Command {
    qint64 id;
    explicit Delete(const Model& model) : id(pick_note(model)) {}
    void checkPreconditions(const Model& model) const override {
        RC_PRE(model.notes.count(id) == 1);
    }
    void apply(Model& model) const override { model.notes.erase(id); }
    void run(const Model& model, Program& program) const override {
        notes_of(*program.app).delete_window(program.window(id));
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override { out << "delete " << id; }
};

struct Import : Command {
    std::vector<QString> texts =
        *rc::gen::container<std::vector<QString>>(*rc::gen::inRange(1, 3), words());
    void checkPreconditions(const Model& model) const override { RC_PRE(model.notes.size() < 8); }
    void apply(Model& model) const override {
        for (const QString& text : texts)
            model.add({.text = text, .saved_text = text, .place = Place{40, 40, 250, 200}});
    }
    void run(const Model& model, Program& program) const override {
        std::vector<ImportedNote> records;
        for (const QString& text : texts) {
            ImportedNote record;
            record.note.content = text;
            record.note.x = 40;
            record.note.y = 40;
            record.note.width = 250;
            record.note.height = 200;
            record.has_place = true;
            records.push_back(record);
        }
        const ImportOutcome outcome = notes_of(*program.app).import_notes(records);
        RC_ASSERT(outcome.stored == texts.size());
        RC_ASSERT(outcome.without_window == 0u);
        program.settle();
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override { out << "import " << texts.size() << " notes"; }
};

// --- What other programs and the system do ----------------------------------------------------

// Another program (the sqlite3 tool, a sync tool) rewrites a note's text.
struct OutsideWrite : Command {
    qint64 id;
    QString text = *words();
    explicit OutsideWrite(const Model& model) : id(pick_note(model)) {}
    void checkPreconditions(const Model& model) const override {
        RC_PRE(model.notes.count(id) == 1);
    }
    void apply(Model& model) const override {
        // A window with changes of its own keeps showing them; they are written at their time.
        ModelNote& note = model.notes.at(id);
        if (!note.unsaved) note.text = text;
        note.saved_text = text;
    }
    void run(const Model& model, Program& program) const override {
        {
            SQLite::Database other(text_util::to_utf8(default_db_path()), SQLite::OPEN_READWRITE);
            SQLite::Statement update(other, "UPDATE notes SET content = ? WHERE id = ?");
            update.bind(1, text_util::to_utf8(text));
            update.bind(2, static_cast<int64_t>(id));
            update.exec();
        }
        Model next = model;
        apply(next);
        check_agreement(next, program, FOLLOW_LIMIT_MS);
    }
    void show(std::ostream& out) const override {
        out << "another program writes '" << text_util::to_utf8(text) << "' into " << id;
    }
};

struct OutsideDelete : Command {
    qint64 id;
    explicit OutsideDelete(const Model& model) : id(pick_note(model)) {}
    void checkPreconditions(const Model& model) const override {
        RC_PRE(model.notes.count(id) == 1);
    }
    void apply(Model& model) const override {
        // Unsaved changes are not lost: they become a note of their own.
        ModelNote note = model.notes.at(id);
        model.notes.erase(id);
        if (!note.unsaved) return;
        note.saved_text = note.text;
        note.unsaved = false;
        model.add(note);
    }
    void run(const Model& model, Program& program) const override {
        {
            SQLite::Database other(text_util::to_utf8(default_db_path()), SQLite::OPEN_READWRITE);
            SQLite::Statement remove(other, "DELETE FROM notes WHERE id = ?");
            remove.bind(1, static_cast<int64_t>(id));
            remove.exec();
        }
        Model next = model;
        apply(next);
        check_agreement(next, program, FOLLOW_LIMIT_MS);
    }
    void show(std::ostream& out) const override { out << "another program deletes " << id; }
};

// "Выход", then a new start: every note comes back shown, as it was stored.
struct QuitAndRestart : Command {
    // A start without notes creates one of its own: another step, left out here.
    void checkPreconditions(const Model& model) const override { RC_PRE(!model.notes.empty()); }
    void apply(Model& model) const override {
        model.all_saved();
        for (auto& [id, note] : model.notes) note.visible = true;
    }
    void run(const Model& model, Program& program) const override {
        program.quit();
        program.start();
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override { out << "quit and start again"; }
};

// Another program adds a note.
struct OutsideInsert : Command {
    QString text = *words();
    void checkPreconditions(const Model& model) const override { RC_PRE(model.notes.size() < 8); }
    void apply(Model& model) const override {
        model.add({.text = text, .saved_text = text, .place = Place{60, 60, 300, 220}});
    }
    void run(const Model& model, Program& program) const override {
        {
            SQLite::Database other(text_util::to_utf8(default_db_path()), SQLite::OPEN_READWRITE);
            SQLite::Statement insert(
                other,
                "INSERT INTO notes (content, x, y, width, height) VALUES (?, 60, 60, 300, 220)");
            insert.bind(1, text_util::to_utf8(text));
            insert.exec();
        }
        program.settle();
        Model next = model;
        apply(next);
        check_agreement(next, program, FOLLOW_LIMIT_MS);
    }
    void show(std::ostream& out) const override {
        out << "another program adds '" << text_util::to_utf8(text) << "'";
    }
};

// A second copy of the program starts in another session of the same user (another runtime
// folder): it must end at once and change nothing.
struct SecondCopy : Command {
    void apply(Model&) const override {}
    void run(const Model& model, Program& program) const override {
        QTemporaryDir runtime;
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(PINVORA_PROGRAM), {});
        const bool ended = second.waitForFinished(15000);
        if (!ended) second.kill();
        RC_ASSERT(ended);
        RC_ASSERT(second.exitCode() == 0);
        check_agreement(model, program);
    }
    void show(std::ostream& out) const override { out << "a second copy starts"; }
};

// The process is killed after the save pause: nothing typed is lost, the next start shows it.
struct KillAndRestart : Command {
    void checkPreconditions(const Model& model) const override {
        RC_PRE(!model.notes.empty() && !model.any_unsaved());
    }
    void apply(Model& model) const override {
        for (auto& [id, note] : model.notes) note.visible = true;
    }
    void run(const Model& model, Program& program) const override {
        program.kill();
        program.start();
        Model next = model;
        apply(next);
        check_agreement(next, program);
    }
    void show(std::ostream& out) const override { out << "kill -9 and start again"; }
};

}  // namespace

class TestDataPath : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A bounded run by default, like the fuzzers': RC_PARAMS may ask for more, or repeat a seed.
    void initTestCase() {
        if (!qEnvironmentVariableIsSet("RC_PARAMS"))
            qputenv("RC_PARAMS", "max_success=60 max_size=40");
    }

    void every_part_follows_the_store() {
        const bool held = rc::check("the store, the search and the windows agree", [] {
            // The program's messages are recorded, not shown: there is no one to close them.
            dialogs::DialogScript script;
            QDir(data_dir()).removeRecursively();
            Program program;
            program.start();
            Model model;
            model.add({});  // the first start creates one note
            rc::state::check(
                model, program,
                rc::state::gen::execOneOfWithArgs<CreateNote, Type, TypeWithoutPause, Move, HideAll,
                                                  ShowAll, Delete, Import, OutsideWrite,
                                                  OutsideDelete, OutsideInsert, SecondCopy,
                                                  QuitAndRestart, KillAndRestart>());
            program.quit();
        });
        QVERIFY(held);
    }
};

QTEST_MAIN(TestDataPath)
#include "test_data_path.moc"
