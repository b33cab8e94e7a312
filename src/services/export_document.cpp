/*
 * Turns notes into the JSON export document: a header with format, version and local export time,
 * then one object per note. ordered_json keeps members in insertion order, so each note's members
 * follow the order in which for_each_field visits them.
 */
#include "services/export_document.h"

#include "common/text.h"
#include "services/export_format.h"

using nlohmann::ordered_json;

namespace {

ordered_json text_or_null(const QString& text) {
    // A null QString becomes JSON null, while an empty but non-null one becomes "".
    return text.isNull() ? ordered_json(nullptr) : ordered_json(text_util::to_utf8(text));
}

}  // namespace

ordered_json note_to_dict(const Note& note) {
    ordered_json dict = ordered_json::object();
    for_each_field(note, [&dict](const char* name, const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, QString>) {
            // A colour that another program left NULL stays null and comes back as the
            // default; a missing content is empty text.
            dict[name] = std::string_view(name) == "content"
                             ? ordered_json(text_util::to_utf8(value))
                             : text_or_null(value);
        } else {
            // Every field that is not text goes through nlohmann's own conversion for its type.
            dict[name] = value;
        }
    });
    return dict;
}

ordered_json build_export(const std::vector<Note>& notes, const QDateTime& now) {
    ordered_json document = ordered_json::object();
    document["format"] = EXPORT_FORMAT;
    document["version"] = EXPORT_VERSION;
    document["exported_at"] =
        text_util::to_utf8(now.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    ordered_json list = ordered_json::array();
    for (const Note& note : notes) list.push_back(note_to_dict(note));
    document["notes"] = std::move(list);
    return document;
}

QString export_json_text(const ordered_json& document) {
    return text_util::from_utf8(
        document.dump(2, ' ', false, ordered_json::error_handler_t::replace));
}
