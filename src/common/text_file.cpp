#include "common/text_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <system_error>

#include "logging_config.h"

namespace {

const ModuleLogger logger{"common.text_file"};

// Why a write failed, as the system's code: the one the system left, else what the folder and
// Qt's kind of failure tell (Qt on Windows reports through its own codes).
std::error_code write_failure_code(const QString& path, QFileDevice::FileError kind,
                                   int system_code) {
    if (system_code != 0) return {system_code, std::generic_category()};
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    switch (kind) {
        case QFileDevice::ResourceError:
            return std::make_error_code(std::errc::no_space_on_device);
        case QFileDevice::PermissionsError:
            return std::make_error_code(std::errc::permission_denied);
        default:
            return std::make_error_code(std::errc::io_error);
    }
}

}  // namespace

void write_text(const QString& path, const QString& text) {
    // The text goes to a temporary file that replaces the target only when complete.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    const int system_code = errno;
    logger->error("Cannot write {}: {}", path, file.errorString());
    throw std::system_error(write_failure_code(path, file.error(), system_code), "файл не записан");
}
