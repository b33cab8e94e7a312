#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <string>

#include "logging_config.h"

// Records what one module's logger writes while the capture lives, as "level|message" lines
// (spdlog's level names: info, warning, error).
class LogCapture {
public:
    explicit LogCapture(const std::string& logger_name)
        : _logger(get_logger(logger_name)),
          _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
        _sink->set_pattern("%l|%v");
        _logger->sinks().push_back(_sink);
    }

    ~LogCapture() {
        auto& sinks = _logger->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), _sink), sinks.end());
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const {
        QStringList result;
        for (const std::string& line : _sink->last_formatted()) {
            result << QString::fromStdString(line).trimmed();
        }
        return result;
    }

    // Whether a record at `level` starts with `message` (an exception's type and text may
    // follow on the next line).
    bool has(const QString& level, const QString& message) const {
        const QString prefix = level + u'|' + message;
        const QStringList recorded = lines();
        return std::any_of(recorded.cbegin(), recorded.cend(), [&](const QString& line) {
            return line == prefix || line.startsWith(prefix + u'\n');
        });
    }

private:
    std::shared_ptr<spdlog::logger> _logger;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};
