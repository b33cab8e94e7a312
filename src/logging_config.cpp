#include "logging_config.h"

#include <cxxabi.h>
#include <spdlog/details/file_helper.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <QDir>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <typeinfo>

#include "common/text.h"
#include "platform/console.h"

namespace {

constexpr const char* RECORD_PATTERN = "%Y-%m-%d %H:%M:%S,%e - %n - %* - %v";

// Level names as the log format shows them: upper case, WARNING spelled out.
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& message, const std::tm&,
                spdlog::memory_buf_t& destination) override {
        const std::string_view name = level_name(message.level);
        destination.append(name.data(), name.data() + name.size());
    }

    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<UpperLevelFlag>();
    }

private:
    static std::string_view level_name(spdlog::level::level_enum level) {
        switch (level) {
            case spdlog::level::trace:
            case spdlog::level::debug: return "DEBUG";
            case spdlog::level::info: return "INFO";
            case spdlog::level::warn: return "WARNING";
            case spdlog::level::err: return "ERROR";
            default: return "CRITICAL";
        }
    }
};

std::unique_ptr<spdlog::formatter> make_record_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    formatter->add_flag<UpperLevelFlag>('*').set_pattern(RECORD_PATTERN);
    return formatter;
}

// Size-rotated file: pinvora.log, then pinvora.log.1 and pinvora.log.2 as the older ones.
class RotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    RotatingFileSink(std::filesystem::path path, std::size_t max_bytes, std::size_t backups)
        : _path(std::move(path)), _max_bytes(max_bytes), _backups(backups) {
        _file.open(_path.string(), false);
        _size = _file.size();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(message, formatted);
        if (_size > 0 && _size + formatted.size() >= _max_bytes) rotate();
        _file.write(formatted);
        _size += formatted.size();
    }

    void flush_() override { _file.flush(); }

private:
    std::filesystem::path numbered(std::size_t index) const {
        return std::filesystem::path(_path.string() + "." + std::to_string(index));
    }

    void rotate() {
        _file.close();
        std::error_code ignored;
        for (std::size_t index = _backups; index > 1; --index) {
            if (std::filesystem::exists(numbered(index - 1), ignored)) {
                std::filesystem::rename(numbered(index - 1), numbered(index), ignored);
            }
        }
        std::error_code moved;
        std::filesystem::rename(_path, numbered(1), moved);
        // When the current file could not be moved aside, it is kept and written on.
        _file.open(_path.string(), !moved);
        _size = _file.size();
    }

    std::filesystem::path _path;
    std::size_t _max_bytes;
    std::size_t _backups;
    spdlog::details::file_helper _file;
    std::size_t _size = 0;
};

// Every module logger writes into this one sink, which fans out to the configured handlers.
std::shared_ptr<spdlog::sinks::dist_sink_mt> root_sink() {
    static const auto sink = [] {
        spdlog::set_formatter(make_record_formatter());
        spdlog::flush_on(spdlog::level::trace);
        return std::make_shared<spdlog::sinks::dist_sink_mt>();
    }();
    return sink;
}

std::string demangled_type_name(const std::exception& error) {
    const char* raw = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(raw);
}

void attach_file_handler(spdlog::sinks::dist_sink_mt& root) {
    try {
        const std::filesystem::path folder = to_fs_path(logs_dir());
        std::filesystem::create_directories(folder);
        auto sink = std::make_shared<RotatingFileSink>(folder / LOG_FILE_NAME, MAX_LOG_BYTES,
                                                       BACKUP_COUNT);
        sink->set_formatter(make_record_formatter());
        root.add_sink(sink);
    } catch (const std::exception& error) {
        if (platform::has_standard_error()) {
            std::fprintf(stderr, "Warning: cannot create log file: %s\n", error.what());
        }
    }
}

}  // namespace

QString data_dir() { return QDir::homePath() + "/AppData/Local/Pinvora"; }

QString logs_dir() { return data_dir() + "/logs"; }

void setup_logging(spdlog::level::level_enum level) {
    static bool configured = false;
    auto root = root_sink();
    spdlog::set_level(level);
    if (configured) return;
    configured = true;
    attach_file_handler(*root);
    if (platform::has_standard_error()) {
        auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        console->set_formatter(make_record_formatter());
        root->add_sink(console);
    }
}

void add_log_handler(const spdlog::sink_ptr& sink) { root_sink()->add_sink(sink); }

void remove_log_handler(const spdlog::sink_ptr& sink) { root_sink()->remove_sink(sink); }

std::shared_ptr<spdlog::logger> get_logger(const std::string& name) {
    auto root = root_sink();
    if (auto existing = spdlog::get(name)) return existing;
    auto logger = std::make_shared<spdlog::logger>(name, root);
    spdlog::initialize_logger(logger);
    return logger;
}

void log_exception(spdlog::logger& logger, const std::string& message,
                   const std::exception& error) {
    logger.error("{}\n{}: {}", message, demangled_type_name(error), error.what());
}

void log_unknown_exception(spdlog::logger& logger, const std::string& message) {
    logger.error("{}\nunknown exception", message);
}
