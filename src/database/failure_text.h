#pragma once

#include <QString>
#include <exception>

// What went wrong with the disk or the database, in words for the user ("на диске нет места"),
// for a failed write or copy; the error's own text when it is none of the known kinds.
QString describe_storage_failure(const std::exception& error);
