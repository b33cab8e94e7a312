#include "services/import_record.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "common/markup_scan.h"
#include "common/note_document.h"
#include "common/text.h"
#include "platform/product_name.h"
#include "services/export_format.h"

using nlohmann::ordered_json;

namespace {

const QString NOT_AN_EXPORT = QStringLiteral("Это не файл экспорта " PINVORA_NAME ".");
const QString NEWER_VERSION =
    QStringLiteral("Файл создан более новой версией " PINVORA_NAME " (версия %1).");
const QString NO_NOTE_LIST = QStringLiteral("В файле нет списка заметок.");
const QString NO_NOTES = QStringLiteral("В файле нет ни одной заметки.");
const QString RECORD_NOT_OBJECT = QStringLiteral("Запись заметки должна быть объектом.");
const QString BAD_VALUE = QStringLiteral("Недопустимое значение поля «%1»: %2");
const QString NOTE_TOO_COMPLEX = QStringLiteral("Заметка %1 слишком сложна: %2.");
const QString NOTE_REFERS_OUTSIDE = QStringLiteral(
    "Заметка %1 ссылается на файл вне заметки: %2. Такие ссылки могли бы "
    "показать чужой программе ваши файлы.");

const ordered_json* member(const ordered_json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A value as written in JSON; never throws, whatever the strings hold.
QString json_literal(const ordered_json& value) {
    return text_util::from_utf8(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// The quoted form of a value in messages: a string between single quotes, anything else
// as written in JSON; long values cut.
QString repr(const ordered_json& value) {
    return value.is_string() ? text_util::quoted(text_util::shortened(
                                   text_util::from_utf8(value.get<std::string>())))
                             : text_util::shortened(json_literal(value));
}

// A scalar as a loose Qt value for the record's number conversions; nothing for arrays and
// objects.
std::optional<QVariant> loose_value(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::boolean:
            return value.get<bool>();
        case ordered_json::value_t::number_integer:
            return qlonglong(value.get<std::int64_t>());
        case ordered_json::value_t::number_unsigned:
            return qulonglong(value.get<std::uint64_t>());
        case ordered_json::value_t::number_float:
            return value.get<double>();
        case ordered_json::value_t::string:
            return text_util::from_utf8(value.get<std::string>());
        default:
            return std::nullopt;
    }
}

// The truth of a value of any kind: containers by whether they hold anything.
bool truth_of(const ordered_json& value) {
    if (value.is_array() || value.is_object()) return !value.empty();
    const std::optional<QVariant> scalar = loose_value(value);
    return scalar && loose_truth_from(*scalar);
}

// A number of the field's type from a JSON value; nothing when it is none.
template <typename Number>
std::optional<Number> number_from(const ordered_json& value) {
    const std::optional<QVariant> scalar = loose_value(value);
    if (!scalar) return std::nullopt;
    try {
        if constexpr (std::is_same_v<Number, int>) {
            return whole_number_from(*scalar);
        } else {
            const double number = real_number_from(*scalar);
            if (!std::isfinite(number)) return std::nullopt;
            return number;
        }
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// Sets `field` from a JSON value of the file; false when the value is none of its type.
template <typename Value>
bool convert_field(const ordered_json& value, Value& field) {
    if constexpr (std::is_same_v<Value, QString>) {
        if (!value.is_string()) return false;
        field = text_util::from_utf8(value.get<std::string>());
    } else if constexpr (std::is_same_v<Value, bool>) {
        field = truth_of(value);
    } else {
        const std::optional<Value> number = number_from<Value>(value);
        if (!number) return false;
        field = *number;
    }
    return true;
}

// A note of the file as the user can find it there: its number and its first words.
QString note_label(std::size_t number, const QString& content) {
    const QString words =
        text_util::shortened(markup::text_without_markup(content).simplified(), 40);
    if (words.isEmpty()) return QStringLiteral("№%1").arg(number);
    return QStringLiteral("№%1 («%2»)").arg(number).arg(words);
}

bool is_accepted_version(const ordered_json& version) {
    if (version.is_number_unsigned()) return version.get<std::uint64_t>() <= EXPORT_VERSION;
    if (version.is_number_integer()) return version.get<std::int64_t>() <= EXPORT_VERSION;
    return false;
}

// The checks of the members before the notes, as found (null: missing).
void check_header(const ordered_json* format, const ordered_json* version) {
    if (!format || !format->is_string() || format->get<std::string>() != EXPORT_FORMAT)
        throw TransferError(NOT_AN_EXPORT);
    if (version && !is_accepted_version(*version))
        throw TransferError(NEWER_VERSION.arg(text_util::shortened(
            version->is_string() ? text_util::from_utf8(version->get<std::string>())
                                 : json_literal(*version))));
}

}  // namespace

void check_outline(const ExportOutline& outline) {
    if (!outline.is_object) throw TransferError(NOT_AN_EXPORT);
    check_header(outline.format, outline.version);
    if (!outline.has_note_list) throw TransferError(NO_NOTE_LIST);
    if (outline.note_count == 0) throw TransferError(NO_NOTES);
}

ImportedNote note_from_dict(const ordered_json& element) {
    if (!element.is_object()) throw TransferError(RECORD_NOT_OBJECT);
    ImportedNote imported;
    int place_fields = 0;
    for_each_field(imported.note, [&](const char* name, auto& field) {
        const ordered_json* value = member(element, name);
        if (!value || value->is_null()) return;
        if (!convert_field(*value, field))
            throw TransferError(BAD_VALUE.arg(QLatin1String(name), repr(*value)));
        if (std::string_view(name) == "x" || std::string_view(name) == "y") ++place_fields;
    });
    imported.has_place = place_fields == 2;
    return imported;
}

// Refuses a note whose markup goes past a limit or refers to a file: the rich-text engine
// would hang or crash on the first, and the second, shown, would read the reader's files.
void check_note_content(std::size_t number, const QString& content) {
    NoteDocument document;
    if (const std::optional<markup::Excess> excess = document.set_note_html(content))
        throw TransferError(
            NOTE_TOO_COMPLEX.arg(note_label(number, content), markup::describe(*excess)));
    const QStringList outside = document.outside_references();
    if (!outside.isEmpty())
        throw TransferError(NOTE_REFERS_OUTSIDE.arg(
            note_label(number, content), text_util::quoted(text_util::shortened(outside.first()))));
}
