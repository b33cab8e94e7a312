#include "common/paths.h"

#include <QDir>

QString data_dir() {
    return QDir::homePath() + QStringLiteral("/AppData/Local/Pinvora");
}
