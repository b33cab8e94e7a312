/*
 * Joins the home folder with AppData/Local and the product name, on every system.
 */
#include "common/paths.h"

#include <QDir>

#include "platform/product_name.h"

QString data_dir() {
    return QDir::homePath() + QStringLiteral("/AppData/Local/" PINVORA_NAME);
}
