#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "common/user_error.h"
#include "models/note.h"

class Database;

// A rejected import file. what() is the Russian message for the user, UTF-8.
class TransferError : public UserFacingError<std::runtime_error> {
public:
    using UserFacingError::UserFacingError;
};

inline constexpr const char* EXPORT_FORMAT = "pinvora-notes";
inline constexpr int EXPORT_VERSION = 1;
// Deeper documents are rejected as not valid JSON: no export comes near it, and it keeps
// every later walk over the value (copies, messages) far from the stack's end.
inline constexpr int MAX_JSON_DEPTH = 512;

// --- Export -----------------------------------------------------------------------------

// The ten exported members of one note, in order.
nlohmann::ordered_json note_to_dict(const Note& note);
// The whole export document; `now` is the local time written as "exported_at".
nlohmann::ordered_json build_export(const std::vector<Note>& notes,
                                    const QDateTime& now = QDateTime::currentDateTime());
// The document as file text: two-space indent, UTF-8 as is, line feeds, no final line break.
QString export_json_text(const nlohmann::ordered_json& document);

// The HTML page for reading; `now` is the export time shown under the heading.
QString build_html(const std::vector<Note>& notes,
                   const QDateTime& now = QDateTime::currentDateTime());
// Writes `text` as UTF-8 without byte-order mark or line-ending translation, replacing the
// file atomically. Throws std::system_error with the cause's code on failure.
void write_text(const QString& path, const QString& text);

// Copies the whole notes database into the SQLite file at `path`, replacing its content.
// Every failure (not a database, unwritable place, closed store) passes on unchanged.
void backup_database(Database& database, const QString& path);

// "Pinvora_yyyy-MM-dd.<extension>" for the save dialogs.
QString default_export_name(const QString& extension, const QDate& today = QDate::currentDate());

// --- Import -----------------------------------------------------------------------------

// One note of an export file: its fields, with a fresh note's defaults for those the file does
// not give (or gives as null), and whether the file gave it a place (both x and y).
struct ImportedNote {
    Note note;
    bool has_place = false;
};

// How far a reading got, shared with another thread that may ask it to stop.
class ReadProgress {
public:
    // Bytes of the file read so far and in all; both 0 until the file is read.
    qint64 done() const { return _done.load(std::memory_order_relaxed); }
    qint64 total() const { return _total.load(std::memory_order_relaxed); }
    void cancel() { _cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return _cancelled.load(std::memory_order_relaxed); }

    void set_done(qint64 bytes) { _done.store(bytes, std::memory_order_relaxed); }
    void set_total(qint64 bytes) { _total.store(bytes, std::memory_order_relaxed); }

private:
    std::atomic<qint64> _done{0};
    std::atomic<qint64> _total{0};
    std::atomic<bool> _cancelled{false};
};

// A reading stopped on request; nothing was read.
class ImportCancelled : public std::runtime_error {
public:
    ImportCancelled() : std::runtime_error("import cancelled") {}
};

// One element of "notes". Whole numbers beyond int are clamped to int's range. Throws
// TransferError.
ImportedNote note_from_dict(const nlohmann::ordered_json& element);
// Checks a parsed document and converts every note; throws TransferError on the first fault.
std::vector<ImportedNote> parse_export(const nlohmann::ordered_json& document);
// The file content as read: UTF-8 check, JSON syntax, then the checks of parse_export, with the
// same results, in one pass over the text that never holds more than one note as a JSON value.
// Throws TransferError, or ImportCancelled once `progress` is cancelled.
std::vector<ImportedNote> parse_export_bytes(const QByteArray& data,
                                             ReadProgress* progress = nullptr);
// Reads the file and does parse_export_bytes. Throws TransferError or ImportCancelled.
std::vector<ImportedNote> read_export_file(const QString& path, ReadProgress* progress = nullptr);
