/*
 * Collects log records for a test. The constructor lowers spdlog's global level to debug and
 * registers a private sink through add_log_handler. The destructor unregisters it and sets the
 * level to info, not to whatever it was before. The sink stores each record as its upper-cased
 * level name, a space and the message. Every reader takes a copy of that list under the sink's
 * lock, and clear() empties it.
 */
#pragma once

#include <spdlog/sinks/base_sink.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

#include "logging_config.h"

// Collects the records written while it lives, as "LEVEL message" lines.
class LogCapture {
public:
    LogCapture() : _sink(std::make_shared<Sink>()) {
        spdlog::set_level(spdlog::level::debug);
        add_log_handler(_sink);
    }
    ~LogCapture() {
        remove_log_handler(_sink);
        spdlog::set_level(spdlog::level::info);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const {
        std::lock_guard guard(_sink->records_lock);
        return _sink->records;
    }
    QStringList lines_at(const QString& level) const {
        QStringList matching;
        for (const QString& line : lines()) {
            if (line.startsWith(level + ' ')) matching << line.mid(level.size() + 1);
        }
        return matching;
    }
    bool contains(const QString& text) const {
        for (const QString& line : lines()) {
            if (line.contains(text)) return true;
        }
        return false;
    }
    // Whether a record at `level` ("info", "warning", "error", any case) contains `text`.
    bool has(const QString& level, const QString& text) const {
        for (const QString& message : lines_at(level.toUpper())) {
            if (message.contains(text)) return true;
        }
        return false;
    }
    void clear() {
        std::lock_guard guard(_sink->records_lock);
        _sink->records.clear();
    }

private:
    // base_sink already serialises sink_it_ with its own mutex; records_lock is a second lock
    // because lines() and clear() read the list from outside base_sink.
    struct Sink final : spdlog::sinks::base_sink<std::mutex> {
        QStringList records;
        mutable std::mutex records_lock;

    protected:
        void sink_it_(const spdlog::details::log_msg& message) override {
            const auto level = spdlog::level::to_string_view(message.level);
            std::lock_guard guard(records_lock);
            // spdlog names the warn level "warning", so a warn record is stored as "WARNING text",
            // which lines_at("WARNING") turns back into "text".
            records << QString::fromUtf8(level.data(), static_cast<int>(level.size())).toUpper() +
                           ' ' +
                           QString::fromUtf8(message.payload.data(),
                                             static_cast<int>(message.payload.size()));
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> _sink;
};
