#include "database/database.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <map>

#include "common/text.h"
#include "logging_config.h"

namespace {

std::shared_ptr<spdlog::logger> log() { return get_logger("database.database"); }

const char* const SCHEMA =
    "CREATE TABLE IF NOT EXISTS notes ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "content TEXT DEFAULT '', "
    "background_color TEXT DEFAULT '#FFF4A8', "
    "text_color TEXT DEFAULT '#222222', "
    "font_size INTEGER DEFAULT 18, "
    "bold INTEGER DEFAULT 0, "
    "opacity REAL DEFAULT 1.0, "
    "x INTEGER DEFAULT 120, "
    "y INTEGER DEFAULT 120, "
    "width INTEGER DEFAULT 380, "
    "height INTEGER DEFAULT 300)";

struct Migration {
    const char* column;
    const char* statement;
};

// Tried in this order on every opening; a column already present is skipped.
const Migration MIGRATIONS[] = {
    {"opacity", "ALTER TABLE notes ADD COLUMN opacity REAL DEFAULT 1.0"},
    {"x", "ALTER TABLE notes ADD COLUMN x INTEGER DEFAULT 120"},
    {"y", "ALTER TABLE notes ADD COLUMN y INTEGER DEFAULT 120"},
    {"width", "ALTER TABLE notes ADD COLUMN width INTEGER DEFAULT 380"},
    {"height", "ALTER TABLE notes ADD COLUMN height INTEGER DEFAULT 300"},
    {"background_color", "ALTER TABLE notes ADD COLUMN background_color TEXT DEFAULT '#FFF4A8'"},
    {"text_color", "ALTER TABLE notes ADD COLUMN text_color TEXT DEFAULT '#222222'"},
    {"font_size", "ALTER TABLE notes ADD COLUMN font_size INTEGER DEFAULT 18"},
    {"bold", "ALTER TABLE notes ADD COLUMN bold INTEGER DEFAULT 0"},
    {"content", "ALTER TABLE notes ADD COLUMN content TEXT DEFAULT ''"},
};

const char* const SAVE_STATEMENT =
    "UPDATE notes SET content = ?, background_color = ?, text_color = ?, font_size = ?, "
    "bold = ?, opacity = ?, x = ?, y = ?, width = ?, height = ? WHERE id = ?";

using Row = std::map<std::string, QVariant>;

QVariant column_value(const SQLite::Column& column) {
    switch (column.getType()) {
        case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(column.getInt64()));
        case SQLITE_FLOAT: return QVariant(column.getDouble());
        case SQLITE_TEXT: return QVariant(from_utf8(column.getString()));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(column.getBlob()),
                                       column.getBytes()));
        default: return QVariant();
    }
}

Row read_row(SQLite::Statement& query) {
    Row row;
    for (int index = 0; index < query.getColumnCount(); ++index) {
        row.emplace(query.getColumnName(index), column_value(query.getColumn(index)));
    }
    return row;
}

// A missing column takes `fallback`; a NULL one takes `null_value`.
QVariant field(const Row& row, const char* name, const QVariant& fallback,
               const QVariant& null_value) {
    const auto found = row.find(name);
    if (found == row.end()) return fallback;
    return found->second.isNull() ? null_value : found->second;
}

QVariant field(const Row& row, const char* name, const QVariant& fallback) {
    return field(row, name, fallback, fallback);
}

QString text_field(const Row& row, const char* name, const QString& fallback) {
    const QVariant value = field(row, name, fallback, QVariant());
    return value.isNull() ? QString() : value.toString();
}

// Truth of a stored flag: any non-zero number, any non-empty text.
bool stored_flag(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return !value.toString().isEmpty();
    return real_number_from(value) != 0.0;
}

Note row_to_note(const Row& row) {
    Note note;
    const QVariant id = field(row, "id", QVariant());
    if (!id.isNull()) note.id = id.toLongLong();
    note.content = text_field(row, "content", QStringLiteral(""));
    note.background_color = text_field(row, "background_color", DEFAULT_BACKGROUND);
    note.text_color = text_field(row, "text_color", DEFAULT_TEXT_COLOR);
    note.font_size = whole_number_from(field(row, "font_size", DEFAULT_FONT_SIZE));
    note.bold = stored_flag(field(row, "bold", false));
    note.opacity = real_number_from(field(row, "opacity", DEFAULT_OPACITY));
    note.x = whole_number_from(field(row, "x", 120));
    note.y = whole_number_from(field(row, "y", 120));
    note.width = whole_number_from(field(row, "width", DEFAULT_WIDTH));
    note.height = whole_number_from(field(row, "height", DEFAULT_HEIGHT));
    return note.normalise();
}

void bind_value(SQLite::Statement& statement, int index, const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool: statement.bind(index, value.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt: statement.bind(index, static_cast<int64_t>(value.toLongLong())); break;
        case QMetaType::Double:
        case QMetaType::Float: statement.bind(index, value.toDouble()); break;
        default:
            if (value.isNull()) {
                statement.bind(index);
            } else {
                statement.bind(index, to_utf8(value.toString()));
            }
    }
}

void bind_text(SQLite::Statement& statement, int index, const QString& text) {
    if (text.isNull()) {
        statement.bind(index);
    } else {
        statement.bind(index, to_utf8(text));
    }
}

bool file_exists(const QString& path) { return QFileInfo::exists(path); }

// Copies the whole of `source` into `destination`. The engine reports a busy or locked
// database by a result code instead of an error: a copy that did not reach the end fails.
void copy_database(SQLite::Database& destination, SQLite::Database& source) {
    SQLite::Backup backup(destination, source);
    const int result = backup.executeStep();
    if (result != SQLITE_DONE) {
        throw SQLite::Exception("database copy did not complete", result);
    }
}


}  // namespace

const QStringList& note_columns() {
    static const QStringList columns = {"content", "background_color", "text_color", "font_size",
                                        "bold",    "opacity",          "x",          "y",
                                        "width",   "height"};
    return columns;
}

const QString& default_db_path() {
    static const QString path = QDir::toNativeSeparators(data_dir() + "/notes.db");
    return path;
}

Database::Database(const QString& path) : _path(path) {
    const QString folder = QFileInfo(_path).absolutePath();
    try {
        std::filesystem::create_directories(to_fs_path(folder));
    } catch (const std::exception& error) {
        log()->error("Failed to create database directory: {}", error.what());
        throw;
    }
    try {
        _connection = std::make_unique<SQLite::Database>(
            to_utf8(_path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
        _connection->exec("PRAGMA journal_mode=WAL");
        _connection->exec("PRAGMA synchronous=NORMAL");
    } catch (const std::exception& error) {
        log()->error("Failed to connect to database: {}", error.what());
        _connection.reset();
        throw;
    }
    try {
        initialise_table();
    } catch (...) {
        // A table that cannot be read may be a damaged file: no backup rotation here, so
        // no good generation is pushed out by a copy of it.
        release_connection();
        throw;
    }
    _maybe_backup();
}

Database::~Database() { release_connection(); }

SQLite::Database& Database::open_connection() {
    if (!_connection) {
        throw DatabaseClosedError("Database connection is closed (path=" + to_utf8(_path) + ")");
    }
    return *_connection;
}

void Database::initialise_table() {
    std::lock_guard guard(_lock);
    SQLite::Database& connection = open_connection();
    connection.exec(SCHEMA);
    QStringList present;
    SQLite::Statement info(connection, "PRAGMA table_info(notes)");
    while (info.executeStep()) present << from_utf8(info.getColumn(1).getString());
    for (const Migration& migration : MIGRATIONS) {
        if (present.contains(QString::fromLatin1(migration.column))) continue;
        log()->info("Migrating database: adding column '{}'", migration.column);
        connection.exec(migration.statement);
    }
}

qint64 Database::create_note(const QVariantMap& fields) {
    QStringList unknown;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!note_columns().contains(it.key())) unknown << it.key();
    }
    if (!unknown.isEmpty()) {
        unknown.sort();
        throw std::invalid_argument(
            to_utf8(QStringLiteral("Неизвестные колонки заметки: ") + unknown.join(", ")));
    }
    // QVariantMap keeps its keys sorted, which gives the column order of the statement.
    const QStringList names = fields.keys();
    const std::string sql =
        names.isEmpty()
            ? std::string("INSERT INTO notes DEFAULT VALUES")
            : to_utf8("INSERT INTO notes (" + names.join(", ") + ") VALUES (" +
                      QStringList(names.size(), "?").join(", ") + ")");
    std::lock_guard guard(_lock);
    SQLite::Database& connection = open_connection();
    try {
        SQLite::Statement insert(connection, sql);
        int index = 1;
        for (const QString& name : names) bind_value(insert, index++, fields.value(name));
        insert.exec();
        ++_write_count;
        return connection.getLastInsertRowid();
    } catch (const SQLite::Exception& error) {
        log()->error("Failed to create note: {}", error.what());
        throw;
    }
}

void Database::save_note(const Note& note) {
    const qint64 id = note.id.value_or(-1);
    std::lock_guard guard(_lock);
    SQLite::Database& connection = open_connection();
    try {
        SQLite::Statement update(connection, SAVE_STATEMENT);
        bind_text(update, 1, note.content);
        bind_text(update, 2, note.background_color);
        bind_text(update, 3, note.text_color);
        update.bind(4, note.font_size);
        update.bind(5, note.bold ? 1 : 0);
        update.bind(6, note.opacity);
        update.bind(7, note.x);
        update.bind(8, note.y);
        update.bind(9, note.width);
        update.bind(10, note.height);
        if (note.id) {
            update.bind(11, static_cast<int64_t>(id));
        } else {
            update.bind(11);
        }
        update.exec();
        ++_write_count;
    } catch (const SQLite::Exception& error) {
        log()->error("Failed to save note {}: {}", note.id ? std::to_string(id) : "None",
                     error.what());
        throw;
    }
}

std::optional<Note> Database::get_note(qint64 id) {
    std::optional<Row> row;
    {
        std::lock_guard guard(_lock);
        SQLite::Database& connection = open_connection();
        try {
            SQLite::Statement query(connection, "SELECT * FROM notes WHERE id = ?");
            query.bind(1, static_cast<int64_t>(id));
            if (query.executeStep()) row = read_row(query);
        } catch (const SQLite::Exception& error) {
            log()->error("Failed to get note {}: {}", id, error.what());
            throw;
        }
    }
    if (!row) return std::nullopt;
    return row_to_note(*row);
}

std::vector<Note> Database::get_all_notes() {
    std::vector<Row> rows;
    {
        std::lock_guard guard(_lock);
        SQLite::Database& connection = open_connection();
        try {
            SQLite::Statement query(connection, "SELECT * FROM notes ORDER BY id");
            while (query.executeStep()) rows.push_back(read_row(query));
        } catch (const SQLite::Exception& error) {
            log()->error("Failed to get all notes: {}", error.what());
            throw;
        }
    }
    std::vector<Note> notes;
    notes.reserve(rows.size());
    for (const Row& row : rows) notes.push_back(row_to_note(row));
    return notes;
}

void Database::delete_note(qint64 id) {
    std::lock_guard guard(_lock);
    SQLite::Database& connection = open_connection();
    try {
        SQLite::Statement remove(connection, "DELETE FROM notes WHERE id = ?");
        remove.bind(1, static_cast<int64_t>(id));
        remove.exec();
        ++_write_count;
    } catch (const SQLite::Exception& error) {
        log()->error("Failed to delete note {}: {}", id, error.what());
        throw;
    }
}

void Database::backup_to(SQLite::Database& destination) {
    std::lock_guard guard(_lock);
    copy_database(destination, open_connection());
}

void Database::close() {
    {
        std::lock_guard guard(_lock);
        if (!_connection) return;
    }
    try {
        _maybe_backup(true);
    } catch (const std::exception& error) {
        log_exception(*log(), "Final backup before close failed (non-fatal)", error);
    }
    release_connection();
}

void Database::release_connection() {
    std::unique_ptr<SQLite::Database> connection;
    {
        std::lock_guard guard(_lock);
        connection = std::move(_connection);
    }
    try {
        connection.reset();
    } catch (const std::exception& error) {
        log_exception(*log(), "Failed to close database connection", error);
    }
}

QString Database::backup_path(int generation) const {
    return QStringLiteral("%1%2.%3").arg(_path, BACKUP_SUFFIX).arg(generation);
}

QString Database::staging_path() const { return backup_path(1) + ".tmp"; }

void Database::_maybe_backup(bool force) {
    try {
        if (!file_exists(_path)) return;
        const QFileInfo newest(backup_path(1));
        if (!force && newest.exists()) {
            const qint64 age = newest.lastModified().secsTo(QDateTime::currentDateTime());
            if (age < BACKUP_INTERVAL_HOURS * 3600) return;
        }
        take_backup();
    } catch (const DatabaseClosedError&) {
        throw;
    } catch (const std::exception& error) {
        log_exception(*log(), "Database backup failed (non-fatal)", error);
        return;
    }
    log()->info("Database backup created: {} ({})", backup_path(1),
                QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm"));
}

void Database::take_backup() {
    std::lock_guard guard(_lock);
    // The copy is complete in the staging file before any generation moves, so a copy that
    // fails (a full disk, an unwritable folder) leaves every existing generation in place.
    write_staging_copy();
    _rotate_backups();
    std::filesystem::rename(to_fs_path(staging_path()), to_fs_path(backup_path(1)));
}

void Database::write_staging_copy() {
    SQLite::Database& source = open_connection();
    // A leftover of an earlier failed copy may be no database at all; start afresh.
    std::filesystem::remove(to_fs_path(staging_path()));
    SQLite::Database staging(to_utf8(staging_path()), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    copy_database(staging, source);
}

void Database::_rotate_backups() {
    for (const QString& legacy : {_path + BACKUP_SUFFIX, _path + BACKUP_SUFFIX + ".old"}) {
        if (!file_exists(legacy)) continue;
        if (QFile::remove(legacy)) {
            log()->info("Removed legacy backup {}", legacy);
        } else {
            log()->warn("Failed to remove legacy backup {}", legacy);
        }
    }
    const QString oldest = backup_path(BACKUP_GENERATIONS);
    if (file_exists(oldest) && !QFile::remove(oldest)) {
        log()->warn("Failed to remove oldest backup {}", oldest);
    }
    for (int generation = BACKUP_GENERATIONS - 1; generation >= 1; --generation) {
        if (!file_exists(backup_path(generation))) continue;
        std::filesystem::rename(to_fs_path(backup_path(generation)),
                                to_fs_path(backup_path(generation + 1)));
    }
}
