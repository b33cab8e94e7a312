#pragma once

#include <spdlog/spdlog.h>

#include <QString>
#include <exception>
#include <memory>
#include <string>

inline constexpr const char* LOG_FILE_NAME = "pinvora.log";
inline constexpr std::size_t MAX_LOG_BYTES = 524288;
inline constexpr std::size_t BACKUP_COUNT = 2;

// The log folder inside the data folder; not created by this call.
QString logs_dir();

// Configures the shared handlers (rotating file, console when there is a standard error
// stream). Safe to call more than once: later calls only set the level.
void setup_logging(spdlog::level::level_enum level = spdlog::level::info);

// Extra handlers beside the configured ones, for instance to read records in tests.
void add_log_handler(const spdlog::sink_ptr& sink);
void remove_log_handler(const spdlog::sink_ptr& sink);

// The logger of one module, named by its module path ("app.note_manager").
std::shared_ptr<spdlog::logger> get_logger(const std::string& name);

// How a module names its logger, once at the top of its source file:
//     const ModuleLogger logger{"app.note_manager"};
// and then writes logger->info(…), or passes *logger where a logger is wanted.
class ModuleLogger {
public:
    explicit constexpr ModuleLogger(const char* name) : _name(name) {}
    spdlog::logger& operator*() const { return *get_logger(_name); }
    spdlog::logger* operator->() const { return &**this; }

private:
    const char* _name;
};

// Logs `message` at ERROR with the exception's type and message on the following line.
void log_exception(spdlog::logger& logger, const std::string& message, const std::exception& error);
// The same for a failure of unknown kind.
void log_unknown_exception(spdlog::logger& logger, const std::string& message);

// Runs `action` at a boundary where a failure must not travel further: any exception is
// logged with `message` and swallowed. Returns whether the action completed.
template <typename Action>
bool run_logged(spdlog::logger& logger, const std::string& message, Action&& action) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        log_exception(logger, message, error);
    } catch (...) {
        log_unknown_exception(logger, message);
    }
    return false;
}

// spdlog formats std::string; Qt text is converted at this edge.
template <>
struct fmt::formatter<QString> : fmt::formatter<std::string> {
    template <typename FormatContext>
    auto format(const QString& text, FormatContext& context) const {
        return fmt::formatter<std::string>::format(text.toStdString(), context);
    }
};
