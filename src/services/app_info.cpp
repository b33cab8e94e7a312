#include "services/app_info.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <system_error>

#include "common/text.h"
#include "logging_config.h"
#include "platform/version_info.h"

namespace {
const ModuleLogger logger{"services.app_info"};
}  // namespace

// Built from the build macro and passed through display_version, so it reads the same way as a
// version taken from the file.
const QString VERSION_FALLBACK = display_version(QStringLiteral(PINVORA_VERSION));

QString display_version(const QString& version) {
    // Only one part goes: "2.0.0" becomes "2.0", and "1.2" stays as it is.
    return version.endsWith(QStringLiteral(".0")) ? version.chopped(2) : version;
}

QString app_version() {
    const QString version = app_info::version_from_exe(QCoreApplication::applicationFilePath());
    return version.isEmpty() ? VERSION_FALLBACK : display_version(version);
}

QString copyright_line() {
    return QStringLiteral("© %1 %2").arg(QDate::currentDate().year()).arg(APP_AUTHOR);
}

QString app_info::version_from_exe(const QString& path) {
    try {
        return text_util::from_utf8(
            platform::file_version(QDir::toNativeSeparators(path).toStdWString()));
    } catch (const std::system_error& error) {
        log_exception(
            *logger,
            text_util::to_utf8(QStringLiteral("Не удалось прочитать версию из %1").arg(path)),
            error);
        return {};
    }
}
