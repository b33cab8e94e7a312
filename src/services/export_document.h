#pragma once

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>
#include <vector>

#include "models/note.h"

// The ten exported members of one note, in order.
nlohmann::ordered_json note_to_dict(const Note& note);
// The whole export document; `now` is the local time written as "exported_at".
nlohmann::ordered_json build_export(const std::vector<Note>& notes,
                                    const QDateTime& now = QDateTime::currentDateTime());
// The document as file text: two-space indent, UTF-8 as is, line feeds, no final line break.
QString export_json_text(const nlohmann::ordered_json& document);
