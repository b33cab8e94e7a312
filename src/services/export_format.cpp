#include "services/export_format.h"

#include "platform/product_name.h"

// The date is in year-month-day order, so file names sort by day.
QString default_export_name(const QString& extension, const QDate& today) {
    return QStringLiteral(PINVORA_NAME "_%1.%2")
        .arg(today.toString(QStringLiteral("yyyy-MM-dd")), extension);
}
