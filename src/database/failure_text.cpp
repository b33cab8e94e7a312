/*
 * Turns a failed disk or database operation into a short message for the user. An SQLite exception
 * is matched by its engine result code and a std::system_error by its error condition, each
 * through a lookup that returns nothing for codes it does not know. Any other exception, or a code
 * neither lookup knows, falls back to the exception's own text.
 */
#include "database/failure_text.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <system_error>

namespace {

const QString NO_SPACE = QStringLiteral("на диске нет места");
const QString READ_ONLY = QStringLiteral("файл недоступен для записи");
const QString IO_ERROR = QStringLiteral("ошибка чтения или записи на диске");
const QString BUSY = QStringLiteral("база данных занята другой программой");
const QString DAMAGED = QStringLiteral("файл базы данных повреждён");
const QString NO_FOLDER = QStringLiteral("папка не найдена");
const QString NAME_TOO_LONG = QStringLiteral("слишком длинное имя файла");
const QString TOO_LARGE = QStringLiteral("файл слишком велик для этого диска");
const QString IS_FOLDER = QStringLiteral("на месте файла — папка");

std::optional<QString> from_engine(int code) {
    // Masking with 0xFF keeps only the primary result code, so an extended code such as
    // SQLITE_IOERR_WRITE (IOERR with a subcode in the higher bits) still lands in the IOERR case.
    switch (code & 0xFF) {
        case SQLITE_FULL:
            return NO_SPACE;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        // A file the engine cannot open is reported to the user the same way as one it may not
        // write.
        case SQLITE_CANTOPEN:
            return READ_ONLY;
        case SQLITE_IOERR:
            return IO_ERROR;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return BUSY;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return DAMAGED;
        default:
            return std::nullopt;
    }
}

std::optional<QString> from_system(const std::error_code& code) {
    // Comparing against std::errc matches by portable error condition rather than by raw number,
    // so one check covers every platform error that maps to that condition.
    if (code == std::errc::no_space_on_device) return NO_SPACE;
    if (code == std::errc::read_only_file_system || code == std::errc::permission_denied ||
        code == std::errc::operation_not_permitted) {
        return READ_ONLY;
    }
    if (code == std::errc::io_error) return IO_ERROR;
    if (code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory)
        return NO_FOLDER;
    if (code == std::errc::filename_too_long) return NAME_TOO_LONG;
    if (code == std::errc::is_a_directory) return IS_FOLDER;
    if (code == std::errc::file_too_large) return TOO_LARGE;
    return std::nullopt;
}

}  // namespace

QString describe_storage_failure(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const SQLite::Exception*>(&error)) {
        // The extended code is tried first and the plain code second; an engine error whose code
        // matches neither goes on to the message text at the end.
        if (const auto known = from_engine(engine->getExtendedErrorCode())) return *known;
        if (const auto known = from_engine(engine->getErrorCode())) return *known;
    } else if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        if (const auto known = from_system(system->code())) return *known;
    }
    // Reached for unknown exception types and for unmatched codes alike; what() is read as UTF-8.
    return QString::fromUtf8(error.what());
}
