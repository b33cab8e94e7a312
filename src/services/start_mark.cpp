/*
 * Keeps a ".opening" file beside the database: whether it exists is checked once at construction,
 * and set and clear create and delete it, logging instead of throwing.
 */
#include "services/start_mark.h"

#include <QFile>

#include "logging_config.h"

namespace {
const ModuleLogger logger{"services.start_mark"};
}  // namespace

// _path is declared before _left, so it is built before the existence check reads it.
StartMark::StartMark(const QString& database_path)
    : _path(database_path + QStringLiteral(".opening")), _left(QFile::exists(_path)) {}

void StartMark::set() {
    QFile mark(_path);
    if (!mark.open(QIODevice::WriteOnly)) {
        logger->warn("Cannot put down the start mark {}: {}", _path, mark.errorString());
    }
}

void StartMark::clear() {
    if (QFile::exists(_path) && !QFile::remove(_path)) {
        logger->warn("Cannot remove the start mark {}", _path);
    }
}
