#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "services/import_record.h"

// Deeper documents are rejected as not valid JSON: no export comes near it, and it keeps
// every later walk over the value (copies, messages) far from the stack's end.
inline constexpr int MAX_JSON_DEPTH = 512;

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

// The file content as read, in one pass over the text that never holds more than one note as a
// JSON value: UTF-8 check, JSON syntax (a repeated member counts as its last), the document
// around the notes, then every note. Throws TransferError, or ImportCancelled once `progress`
// is cancelled.
std::vector<ImportedNote> parse_export_bytes(const QByteArray& data,
                                             ReadProgress* progress = nullptr);
// Reads the file and does parse_export_bytes. Throws TransferError or ImportCancelled.
std::vector<ImportedNote> read_export_file(const QString& path, ReadProgress* progress = nullptr);
