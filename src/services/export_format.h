#pragma once

#include <QDate>
#include <QString>

// What an export file says it is; the import accepts this format up to this version.
inline constexpr const char* EXPORT_FORMAT = "pinvora-notes";
inline constexpr int EXPORT_VERSION = 1;

// "Pinvora_yyyy-MM-dd.<extension>" for the save dialogs.
QString default_export_name(const QString& extension, const QDate& today = QDate::currentDate());
