#include "database/database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <string_view>
#include <type_traits>

#include "common/paths.h"
#include "common/text.h"
#include "logging_config.h"
#include "platform/file_identity.h"

namespace {

const ModuleLogger logger{"database.database"};

template <typename Value>
constexpr const char* sql_type() {
    if constexpr (std::is_same_v<Value, QString>) return "TEXT";
    if constexpr (std::is_same_v<Value, double>) return "REAL";
    return "INTEGER";
}

template <typename Value>
std::string sql_literal(const Value& value) {
    if constexpr (std::is_same_v<Value, QString>) {
        std::string quoted = text_util::to_utf8(value);
        quoted.insert(quoted.begin(), '\'');
        quoted.push_back('\'');
        return quoted;
    } else if constexpr (std::is_same_v<Value, double>) {
        return text_util::to_utf8(QString::number(value, 'f', 1));
    } else if constexpr (std::is_same_v<Value, bool>) {
        return value ? "1" : "0";
    } else {
        return std::to_string(value);
    }
}

// "<name> <type> DEFAULT <value>" of a column, its default taken from a fresh record.
std::string column_definition(std::string_view column) {
    std::string definition;
    for_each_field(Note{}, [&](const char* name, const auto& value) {
        if (name != column) return;
        using Value = std::decay_t<decltype(value)>;
        definition = std::string(name) + " " + sql_type<Value>() + " DEFAULT " + sql_literal(value);
    });
    return definition;
}

std::string schema_statement() {
    std::string columns = "id INTEGER PRIMARY KEY AUTOINCREMENT";
    for_each_field(
        Note{}, [&](const char* name, const auto&) { columns += ", " + column_definition(name); });
    return "CREATE TABLE IF NOT EXISTS notes (" + columns + ")";
}

// Columns added to tables of older versions, tried in this order on every opening; a column
// already present is skipped.
constexpr std::array<const char*, 10> MIGRATION_ORDER{
    "opacity",          "x",          "y",         "width", "height",
    "background_color", "text_color", "font_size", "bold",  "content"};

// The ten field names joined by ", ", each followed by `suffix`.
std::string field_list(const char* suffix) {
    std::string names;
    for_each_field(Note{}, [&](const char* name, const auto&) {
        if (!names.empty()) names += ", ";
        names += std::string(name) + suffix;
    });
    return names;
}

const std::string& insert_statement() {
    static const std::string statement =
        "INSERT INTO notes (" + field_list("") + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    return statement;
}

const std::string& save_statement() {
    static const std::string statement = "UPDATE notes SET " + field_list(" = ?") + " WHERE id = ?";
    return statement;
}

// Binds the ten fields from index 1 on; returns the next free index.
int bind_fields(SQLite::Statement& statement, const Note& note) {
    int index = 1;
    for_each_field(note, [&](const char*, const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, QString>) {
            if (value.isNull()) {
                statement.bind(index);
            } else {
                statement.bind(index, text_util::to_utf8(value));
            }
        } else if constexpr (std::is_same_v<Value, bool>) {
            statement.bind(index, value ? 1 : 0);
        } else {
            statement.bind(index, value);
        }
        ++index;
    });
    return index;
}

// A stored text as a string that holds exactly its characters. Converting from UTF-8 reserves
// one character per byte, nearly twice what Cyrillic text needs; across thousands of notes the
// spare room doubled the memory that a read touches and that the notes keep.
QString text_of(const SQLite::Column& column) {
    const QString converted = QString::fromUtf8(column.getText(), column.getBytes());
    if (converted.capacity() == converted.size()) return converted;
    return QString(converted.constData(), converted.size());
}

// A stored value as a loose Qt value: a BLOB (which no version of this program writes) counts
// as the text its bytes spell.
QVariant column_value(const SQLite::Column& column) {
    switch (column.getType()) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(column.getInt64()));
        case SQLITE_FLOAT:
            return QVariant(column.getDouble());
        case SQLITE_TEXT:
            return QVariant(text_of(column));
        case SQLITE_BLOB:
            return QVariant(
                QString::fromUtf8(static_cast<const char*>(column.getBlob()), column.getBytes()));
        default:
            return QVariant();
    }
}

// A stored value as the field's type. A NULL number keeps the field's default and a NULL text
// becomes a null text. Values stored with the column's own type, which is every value this
// program writes, are read directly; values of another type (written by another program) go
// through the loose conversions. Returns false when the value is no number of the field's kind:
// the field then keeps its default, so that one odd value never keeps the notes from opening.
template <typename Value>
bool read_column(const SQLite::Column& column, Value& field) {
    const int type = column.getType();
    if constexpr (std::is_same_v<Value, QString>) {
        if (type == SQLITE_NULL) {
            field = QString();
        } else if (type == SQLITE_TEXT) {
            field = text_of(column);
        } else {
            field = column_value(column).toString();
        }
        return true;
    } else {
        if (type == SQLITE_NULL) return true;
        try {
            if constexpr (std::is_same_v<Value, bool>) {
                field = type == SQLITE_INTEGER ? column.getInt64() != 0
                                               : loose_truth_from(column_value(column));
            } else if constexpr (std::is_same_v<Value, double>) {
                field = type == SQLITE_FLOAT || type == SQLITE_INTEGER
                            ? column.getDouble()
                            : real_number_from(column_value(column));
            } else {
                const qint64 stored = column.getInt64();
                const bool fits = stored >= std::numeric_limits<int>::min() &&
                                  stored <= std::numeric_limits<int>::max();
                field = type == SQLITE_INTEGER && fits ? static_cast<int>(stored)
                                                       : whole_number_from(column_value(column));
            }
        } catch (const std::invalid_argument&) {
            return false;
        }
        return true;
    }
}

// Reads rows of "SELECT * …" by column index. Where each field stands is looked up once by name:
// an older table that gained columns later holds them in another order.
class RowReader {
public:
    explicit RowReader(SQLite::Statement& query) : _query(query) {
        _fields.fill(-1);
        for (int index = 0; index < query.getColumnCount(); ++index) {
            const std::string_view name = query.getColumnName(index);
            if (name == "id") _id = index;
            std::size_t field = 0;
            for_each_field(Note{}, [&](const char* field_name, const auto&) {
                if (field_name == name) _fields[field] = index;
                ++field;
            });
        }
    }

    // A column that the table does not have leaves the record's default.
    Note note() const {
        Note note;
        if (_id >= 0) note.id = _query.getColumn(_id).getInt64();
        std::size_t field = 0;
        for_each_field(note, [&](const char* name, auto& value) {
            if (_fields[field] >= 0 && !read_column(_query.getColumn(_fields[field]), value)) {
                logger->warn("Note {}: the stored {} is no number, read as {}",
                             note.id.value_or(-1), name, value);
            }
            ++field;
        });
        note.normalise();
        return note;
    }

private:
    SQLite::Statement& _query;
    int _id = -1;
    std::array<int, 10> _fields{};
};

std::vector<Note> read_notes(SQLite::Database& connection) {
    SQLite::Statement query(connection, "SELECT * FROM notes ORDER BY id");
    const RowReader reader(query);
    std::vector<Note> notes;
    while (query.executeStep()) notes.push_back(reader.note());
    return notes;
}

}  // namespace

const QString& default_db_path() {
    static const QString path = QDir::toNativeSeparators(data_dir() + QStringLiteral("/notes.db"));
    return path;
}

Database::Database(const QString& path) : _path(path), _backups(path) {
    const QString folder = QFileInfo(_path).absolutePath();
    try {
        std::filesystem::create_directories(text_util::to_fs_path(folder));
    } catch (const std::exception& error) {
        logger->error("Failed to create database directory: {}", error.what());
        throw;
    }
    try {
        _connection = std::make_unique<SQLite::Database>(
            text_util::to_utf8(_path),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
        _check_writable();
        _connection->exec("PRAGMA journal_mode=WAL");
        _connection->exec("PRAGMA synchronous=NORMAL");
    } catch (const std::exception& error) {
        logger->error("Failed to connect to database: {}", error.what());
        _connection.reset();
        throw;
    }
    try {
        _initialise_table();
        _check_integrity();
    } catch (...) {
        // A table that cannot be read may be a damaged file: no backup rotation here, so
        // no good generation is pushed out by a copy of it.
        _release_connection();
        throw;
    }
    _maybe_backup();
}

// The engine opens a file it may not write read-only, without a word; every save would then fail
// and the whole session be lost. Such a file is refused like any other that cannot be used.
void Database::_check_writable() {
    if (sqlite3_db_readonly(_connection->getHandle(), "main") != 1) return;
    throw SQLite::Exception("the database file is read-only: " + text_util::to_utf8(_path),
                            SQLITE_READONLY);
}

// Damage inside the file's pages leaves the header readable, so opening alone does not find it;
// the start stops here, before any backup could push a good generation out with a copy of it.
void Database::_check_integrity() {
    std::lock_guard guard(_lock);
    const std::string verdict = _open_connection().execAndGet("PRAGMA quick_check").getString();
    if (verdict == "ok") return;
    logger->error("Database failed its integrity check: {}", verdict);
    throw SQLite::Exception("the database file is damaged: " + verdict, SQLITE_CORRUPT);
}

Database::~Database() {
    _release_connection();
}

SQLite::Database& Database::_open_connection() {
    if (!_connection) {
        throw DatabaseClosedError(
            "Database connection is closed (path=" + text_util::to_utf8(_path) + ")");
    }
    return *_connection;
}

void Database::_initialise_table() {
    std::lock_guard guard(_lock);
    SQLite::Database& connection = _open_connection();
    connection.exec(schema_statement());
    QStringList present;
    SQLite::Statement info(connection, "PRAGMA table_info(notes)");
    while (info.executeStep()) present << text_util::from_utf8(info.getColumn(1).getString());
    for (const char* column : MIGRATION_ORDER) {
        if (present.contains(QString::fromLatin1(column))) continue;
        logger->info("Migrating database: adding column '{}'", column);
        connection.exec("ALTER TABLE notes ADD COLUMN " + column_definition(column));
    }
}

qint64 Database::create_note(const Note& note) {
    std::lock_guard guard(_lock);
    SQLite::Database& connection = _open_connection();
    try {
        SQLite::Statement insert(connection, insert_statement());
        bind_fields(insert, note);
        insert.exec();
        const qint64 id = connection.getLastInsertRowid();
        _changes.record(id);
        return id;
    } catch (const SQLite::Exception& error) {
        logger->error("Failed to create note: {}", error.what());
        throw;
    }
}

std::vector<qint64> Database::create_notes(
    const std::vector<Note>& notes, const std::function<void(const std::exception&)>& refused) {
    std::lock_guard guard(_lock);
    SQLite::Database& connection = _open_connection();
    std::vector<qint64> ids;
    ids.reserve(notes.size());
    try {
        SQLite::Transaction transaction(connection);
        SQLite::Statement insert(connection, insert_statement());
        for (const Note& note : notes) {
            // After a refused record the statement still holds its error: reset quietly.
            insert.tryReset();
            bind_fields(insert, note);
            try {
                insert.exec();
                ids.push_back(connection.getLastInsertRowid());
            } catch (const SQLite::Exception& error) {
                // Only a refused statement leaves the transaction whole; anything else (a full
                // disk, an I/O error) may have undone it already.
                if ((error.getErrorCode() & 0xFF) != SQLITE_CONSTRAINT) throw;
                logger->error("Failed to create note: {}", error.what());
                if (refused) refused(error);
            }
        }
        transaction.commit();
    } catch (const SQLite::Exception& error) {
        logger->error("Failed to create {} notes: {}", notes.size(), error.what());
        throw;
    }
    for (const qint64 id : ids) _changes.record(id);
    return ids;
}

void Database::save_note(const Note& note) {
    const qint64 id = note.id.value_or(-1);
    std::lock_guard guard(_lock);
    SQLite::Database& connection = _open_connection();
    try {
        // Prepared once per connection: typing saves often, and the text of the statement never
        // changes. Reset after each use, so no finished statement holds the engine's locks.
        if (!_save_update)
            _save_update = std::make_unique<SQLite::Statement>(connection, save_statement());
        SQLite::Statement& update = *_save_update;
        const struct Reset {
            SQLite::Statement& statement;
            ~Reset() { statement.tryReset(); }
        } reset{update};
        const int id_index = bind_fields(update, note);
        if (note.id) {
            update.bind(id_index, static_cast<int64_t>(id));
        } else {
            update.bind(id_index);
        }
        if (update.exec() == 0) {
            logger->warn("Note {} is no longer stored: not written", id);
            throw NoteMissingError("note " + std::to_string(id) + " is not stored");
        }
        _changes.record(id);
    } catch (const SQLite::Exception& error) {
        logger->error("Failed to save note {}: {}", note.id ? std::to_string(id) : "None",
                      error.what());
        throw;
    }
}

std::optional<Note> Database::get_note(qint64 id) {
    std::lock_guard guard(_lock);
    SQLite::Database& connection = _open_connection();
    try {
        SQLite::Statement query(connection, "SELECT * FROM notes WHERE id = ?");
        query.bind(1, static_cast<int64_t>(id));
        if (!query.executeStep()) return std::nullopt;
        return RowReader(query).note();
    } catch (const SQLite::Exception& error) {
        logger->error("Failed to get note {}: {}", id, error.what());
        throw;
    }
}

std::vector<Note> Database::get_all_notes() {
    std::lock_guard guard(_lock);
    SQLite::Database& connection = _open_connection();
    try {
        return read_notes(connection);
    } catch (const SQLite::Exception& error) {
        logger->error("Failed to get all notes: {}", error.what());
        throw;
    }
}

std::vector<Note> read_all_notes(const QString& path) {
    SQLite::Database connection(text_util::to_utf8(path), SQLite::OPEN_READONLY);
    return read_notes(connection);
}

void Database::delete_note(qint64 id) {
    std::lock_guard guard(_lock);
    SQLite::Database& connection = _open_connection();
    try {
        SQLite::Statement remove(connection, "DELETE FROM notes WHERE id = ?");
        remove.bind(1, static_cast<int64_t>(id));
        remove.exec();
        _changes.record(id);
    } catch (const SQLite::Exception& error) {
        logger->error("Failed to delete note {}: {}", id, error.what());
        throw;
    }
}

quint64 Database::write_count() {
    std::lock_guard guard(_lock);
    return _changes.count();
}

StoreMark Database::mark() {
    std::lock_guard guard(_lock);
    return {_data_version_locked(), _changes.count()};
}

StoreChanges Database::changes_since(const StoreMark& mark) {
    std::lock_guard guard(_lock);
    return {_data_version_locked() != mark.data_version, _changes.since(mark.write_count)};
}

qint64 Database::data_version() {
    std::lock_guard guard(_lock);
    return _data_version_locked();
}

qint64 Database::_data_version_locked() {
    return _open_connection().execAndGet("PRAGMA data_version").getInt64();
}

void Database::backup_to(SQLite::Database& destination) {
    std::lock_guard guard(_lock);
    copy_database(destination, _open_connection());
}

void Database::close() {
    {
        std::lock_guard guard(_lock);
        if (!_connection) return;
    }
    try {
        _maybe_backup(true);
    } catch (const std::exception& error) {
        log_exception(*logger, "Final backup before close failed (non-fatal)", error);
    }
    _release_connection();
}

void Database::_release_connection() {
    std::unique_ptr<SQLite::Database> connection;
    {
        std::lock_guard guard(_lock);
        // A connection closes only once its statements are finalised.
        _save_update.reset();
        connection = std::move(_connection);
    }
    try {
        connection.reset();
    } catch (const std::exception& error) {
        log_exception(*logger, "Failed to close database connection", error);
    }
}

bool Database::owns_file(const QString& path) const {
    const std::filesystem::path target = text_util::to_fs_path(path);
    for (const QString& own :
         {_path, _path + QStringLiteral("-wal"), _path + QStringLiteral("-shm")}) {
        if (platform::same_file(text_util::to_fs_path(own), target)) return true;
    }
    return false;
}

void Database::_maybe_backup(bool force) {
    if (!QFileInfo::exists(_path) || (!force && !_backups.due())) return;
    std::lock_guard guard(_lock);
    _backups.take(_open_connection());
}
