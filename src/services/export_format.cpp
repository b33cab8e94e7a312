#include "services/export_format.h"

QString default_export_name(const QString& extension, const QDate& today) {
    return QStringLiteral("Pinvora_%1.%2")
        .arg(today.toString(QStringLiteral("yyyy-MM-dd")), extension);
}
