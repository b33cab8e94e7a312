/*
 * Sets up process-wide logging on spdlog. Every named logger writes into one shared distributing
 * sink, which passes each record to a size-rotated file in the data folder and, when the process
 * has a standard error stream, to the console. All outputs share one record pattern, with a custom
 * flag for the level names. setup_logging may be called again to change the level, but it attaches
 * the handlers only on its first call. Other code can add or remove sinks on the shared root at
 * any time.
 */
#include "logging_config.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <typeinfo>

#include "common/paths.h"
#include "common/text.h"
#include "platform/console.h"
#include "platform/type_name.h"

namespace {

// Date and time with milliseconds after a comma, the logger's name, the level word from the custom
// '*' flag, then the message, separated by " - ".
constexpr const char* RECORD_PATTERN = "%Y-%m-%d %H:%M:%S,%e - %n - %* - %v";

// Level names as the log format shows them: upper case, WARNING spelled out.
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& message, const std::tm&,
                spdlog::memory_buf_t& destination) override {
        const std::string_view name = level_name(message.level);
        destination.append(name.data(), name.data() + name.size());
    }

    // The flag holds no state, so a fresh instance is an exact copy for each formatter clone.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<UpperLevelFlag>();
    }

private:
    // Trace and debug both print DEBUG; critical and any other value fall to CRITICAL.
    static std::string_view level_name(spdlog::level::level_enum level) {
        switch (level) {
            case spdlog::level::trace:
            case spdlog::level::debug:
                return "DEBUG";
            case spdlog::level::info:
                return "INFO";
            case spdlog::level::warn:
                return "WARNING";
            case spdlog::level::err:
                return "ERROR";
            default:
                return "CRITICAL";
        }
    }
};

std::unique_ptr<spdlog::formatter> make_record_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag must be registered before set_pattern, because the pattern is parsed when it is set
    // and '*' has to be known by then.
    formatter->add_flag<UpperLevelFlag>('*').set_pattern(RECORD_PATTERN);
    return formatter;
}

// Size-rotated file: pinvora.log, then pinvora.log.1 and pinvora.log.2 as the older ones. The
// file is opened by its path object, so a profile folder outside the system's code page (a
// Cyrillic user name on Windows) is found as it is.
class RotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    RotatingFileSink(std::filesystem::path path, std::size_t max_bytes, std::size_t backups)
        : _path(std::move(path)), _max_bytes(max_bytes), _backups(backups) {
        // Append mode continues the log of an earlier run, and open() starts the size count at the
        // file's current length; a failed open throws with errno.
        open(std::ios::app);
        if (!_file) {
            throw std::system_error(errno, std::generic_category(), "cannot open the log file");
        }
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(message, formatted);
        // Rotates before a record that would reach the limit, but only if the file already holds
        // something, so a single record larger than the limit still goes into an empty file.
        // Example: limit 1000, size 950, record 60 gives 1010 >= 1000, so the file rotates and the
        // record starts a new one at size 60.
        if (_size > 0 && _size + formatted.size() >= _max_bytes) rotate();
        _file.write(formatted.data(), static_cast<std::streamsize>(formatted.size()));
        _size += formatted.size();
    }

    void flush_() override { _file.flush(); }

private:
    void open(std::ios::openmode mode) {
        _file.open(_path, std::ios::binary | std::ios::out | mode);
        std::error_code unknown;
        const auto size = std::filesystem::file_size(_path, unknown);
        // An unknown size counts as 0, so the next rotation waits for a full limit of new writes.
        _size = unknown ? 0 : static_cast<std::size_t>(size);
    }

    std::filesystem::path numbered(std::size_t index) const {
        std::filesystem::path path = _path;
        path += ".";
        path += std::to_string(index);
        return path;
    }

    void rotate() {
        _file.close();
        std::error_code ignored;
        // Shifts from the oldest backward: with 2 backups, .1 is renamed to .2 over the oldest
        // copy, then the live file becomes .1. With 0 or 1 backups this loop does not run; rename
        // errors are ignored.
        for (std::size_t index = _backups; index > 1; --index) {
            if (std::filesystem::exists(numbered(index - 1), ignored)) {
                std::filesystem::rename(numbered(index - 1), numbered(index), ignored);
            }
        }
        std::error_code moved;
        std::filesystem::rename(_path, numbered(1), moved);
        // When the current file could not be moved aside, it is kept and written on.
        open(moved ? std::ios::app : std::ios::trunc);
    }

    std::filesystem::path _path;
    std::size_t _max_bytes;
    std::size_t _backups;
    std::ofstream _file;
    std::size_t _size = 0;
};

// Every module logger writes into this one sink, which fans out to the configured handlers.
std::shared_ptr<spdlog::sinks::dist_sink_mt> root_sink() {
    // A function-local static is created exactly once, even with concurrent first calls, so the
    // global formatter and flush level are set a single time.
    static const auto sink = [] {
        spdlog::set_formatter(make_record_formatter());
        // Flushing at trace level flushes after every record, so nothing waits in a buffer if the
        // program stops abruptly.
        spdlog::flush_on(spdlog::level::trace);
        return std::make_shared<spdlog::sinks::dist_sink_mt>();
    }();
    return sink;
}

void attach_file_handler(spdlog::sinks::dist_sink_mt& root) {
    try {
        const std::filesystem::path folder = text_util::to_fs_path(logs_dir());
        std::filesystem::create_directories(folder);
        auto sink =
            std::make_shared<RotatingFileSink>(folder / LOG_FILE_NAME, MAX_LOG_BYTES, BACKUP_COUNT);
        sink->set_formatter(make_record_formatter());
        root.add_sink(sink);
    } catch (const std::exception& error) {
        // A log file that cannot be created is not fatal: records still reach the console and any
        // added sinks.
        if (platform::has_standard_error()) {
            std::fprintf(stderr, "Warning: cannot create log file: %s\n", error.what());
        }
    }
}

}  // namespace

QString logs_dir() {
    return data_dir() + QStringLiteral("/logs");
}

void setup_logging(spdlog::level::level_enum level) {
    static bool configured = false;
    auto root = root_sink();
    // The level is applied on every call, including repeat calls, before the one-time handler
    // setup below.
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

void add_log_handler(const spdlog::sink_ptr& sink) {
    root_sink()->add_sink(sink);
}

void remove_log_handler(const spdlog::sink_ptr& sink) {
    root_sink()->remove_sink(sink);
}

std::shared_ptr<spdlog::logger> get_logger(const std::string& name) {
    auto root = root_sink();
    // spdlog's registry keeps one logger per name, so repeated calls for a module return the same
    // logger; root_sink() runs first so the global formatter and flush level already exist when a
    // new logger is registered.
    if (auto existing = spdlog::get(name)) return existing;
    auto logger = std::make_shared<spdlog::logger>(name, root);
    spdlog::initialize_logger(logger);
    return logger;
}

void log_exception(spdlog::logger& logger, const std::string& message,
                   const std::exception& error) {
    // The message, then on a new line the exception's readable type name and its text.
    logger.error("{}\n{}: {}", message, platform::readable_type_name(typeid(error)), error.what());
}

void log_unknown_exception(spdlog::logger& logger, const std::string& message) {
    logger.error("{}\nunknown exception", message);
}
