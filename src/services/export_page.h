#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "models/note.h"

// The HTML page for reading; `now` is the export time shown under the heading.
QString build_html(const std::vector<Note>& notes,
                   const QDateTime& now = QDateTime::currentDateTime());
