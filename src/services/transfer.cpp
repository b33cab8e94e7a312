#include "services/transfer.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/rich_text.h"
#include "common/text.h"
#include "database/database.h"
#include "logging_config.h"

using nlohmann::ordered_json;

namespace {

const ModuleLogger logger{"services.transfer"};

const QString TITLE = QStringLiteral("Заметки Pinvora");

const QString NOT_AN_EXPORT = QStringLiteral("Это не файл экспорта Pinvora.");
const QString NEWER_VERSION =
    QStringLiteral("Файл создан более новой версией Pinvora (версия %1).");
const QString NO_NOTE_LIST = QStringLiteral("В файле нет списка заметок.");
const QString NO_NOTES = QStringLiteral("В файле нет ни одной заметки.");
const QString RECORD_NOT_OBJECT = QStringLiteral("Запись заметки должна быть объектом.");
const QString BAD_VALUE = QStringLiteral("Недопустимое значение поля «%1»: %2");
const QString UNREADABLE = QStringLiteral("Не удалось прочитать файл: %1");
const QString NOT_JSON = QStringLiteral("Файл не является корректным JSON: %1");

const QByteArray UTF8_BOM = QByteArrayLiteral("\xEF\xBB\xBF");

const ordered_json* member(const ordered_json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A value as written in JSON; never throws, whatever the strings hold.
QString json_literal(const ordered_json& value) {
    return from_utf8(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// The quoted form of a value in messages: a string between single quotes, anything else
// as written in JSON.
QString repr(const ordered_json& value) {
    return value.is_string() ? quoted(from_utf8(value.get<std::string>())) : json_literal(value);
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
            return from_utf8(value.get<std::string>());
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
        field = from_utf8(value.get<std::string>());
    } else if constexpr (std::is_same_v<Value, bool>) {
        field = truth_of(value);
    } else {
        const std::optional<Value> number = number_from<Value>(value);
        if (!number) return false;
        field = *number;
    }
    return true;
}

bool is_accepted_version(const ordered_json& version) {
    if (version.is_number_unsigned()) return version.get<std::uint64_t>() <= EXPORT_VERSION;
    if (version.is_number_integer()) return version.get<std::int64_t>() <= EXPORT_VERSION;
    return false;
}

// Line and column of a byte offset, counted the way the JSON parser counts them.
QString location_of(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const auto begin = text.begin();
    const auto line = std::count(begin, begin + std::ptrdiff_t(offset), '\n') + 1;
    const auto line_start = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
    const std::size_t column = line_start == std::string::npos ? offset : offset - line_start - 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The parser's message without its "[json.exception.…] " tag.
QString parser_message(const nlohmann::detail::exception& error) {
    const std::string what = error.what();
    const auto tag_end = what.find("] ");
    return from_utf8(tag_end == std::string::npos ? what : what.substr(tag_end + 2));
}

// A syntax pass that builds nothing: it keeps the parser's description of the first fault
// with its position, turns number overflow into such a fault, and stops at MAX_JSON_DEPTH.
class SyntaxCheck final : public nlohmann::json_sax<ordered_json> {
public:
    explicit SyntaxCheck(const std::string& text) : _text(text) {}

    std::optional<QString> fault() {
        if (ordered_json::sax_parse(_text, this)) return std::nullopt;
        if (_fault.isEmpty())
            _fault = QStringLiteral("nesting deeper than %1 levels").arg(MAX_JSON_DEPTH);
        return _fault;
    }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override { return ++_depth <= MAX_JSON_DEPTH; }
    bool start_array(std::size_t) override { return ++_depth <= MAX_JSON_DEPTH; }
    bool end_object() override { return leave(); }
    bool end_array() override { return leave(); }

    bool parse_error(std::size_t offset, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // Syntax errors carry their position already; the overflow of a number does not.
        _fault = dynamic_cast<const ordered_json::parse_error*>(&error)
                     ? parser_message(error)
                     : QStringLiteral("parse error at %1: %2")
                           .arg(location_of(_text, offset), parser_message(error));
        return false;
    }

private:
    bool leave() {
        --_depth;
        return true;
    }

    const std::string& _text;
    int _depth = 0;
    QString _fault;
};

// Text from bytes that must be UTF-8; on failure, where the first bad byte is.
std::optional<QString> utf8_fault(const QByteArray& data) {
    // A leading byte-order mark is kept, so offsets stay those of the file.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(data);
    if (!decoder.hasError()) return std::nullopt;
    // Valid sequences come back unchanged, so the first difference is the first bad byte.
    const QByteArray again = text.toUtf8();
    const auto bad = std::mismatch(data.begin(), data.end(), again.begin(), again.end()).first;
    const qsizetype offset = bad - data.begin();
    return QStringLiteral("invalid UTF-8 byte 0x%1 at offset %2")
        .arg(quint8(data.at(std::min(offset, data.size() - 1))), 2, 16, QLatin1Char('0'))
        .arg(offset);
}

QString html_escape(const QString& text) {
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"))
        .replace(u'\'', QStringLiteral("&#x27;"));
    return escaped;
}

QString card_line(const Note& note) {
    QString text = document_plain_text(note.content);
    if (text.isEmpty()) text = QStringLiteral("(пусто)");
    // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
    const QString opacity = QString::number(std::nearbyint(note.opacity * 100.0), 'f', 0);
    return QStringLiteral(
               "<article class=\"note\" style=\"background: %1; color: %2;\"><pre>%3</pre>"
               "<div class=\"meta\">Шрифт %4 пт&nbsp;· %5&nbsp;· %6%</div></article>")
        .arg(html_escape(note.background_color), html_escape(note.text_color), html_escape(text),
             QString::number(note.font_size),
             note.bold ? QStringLiteral("жирный") : QStringLiteral("обычный"), opacity);
}

const char* const STYLE_SHEET =
    "  body { background: #f2f2f2; color: #222; margin: 0; padding: 24px;\n"
    "         font-family: \"Segoe UI\", Arial, sans-serif; }\n"
    "  h1 { font-size: 20px; margin: 0 0 4px; }\n"
    "  .subtitle { color: #666; font-size: 13px; margin-bottom: 20px; }\n"
    "  .grid { display: flex; flex-wrap: wrap; gap: 16px; }\n"
    "  .note { width: 300px; min-height: 140px; padding: 14px;\n"
    "          border-radius: 10px; border: 1px solid rgba(0,0,0,0.25);\n"
    "          box-sizing: border-box; display: flex; flex-direction: column; }\n"
    "  .note pre { margin: 0 0 12px; white-space: pre-wrap; word-wrap: break-word;\n"
    "              font: inherit; flex: 1; }\n"
    "  .meta { font-size: 11px; opacity: 0.6; }\n";

ordered_json text_or_null(const QString& text) {
    return text.isNull() ? ordered_json(nullptr) : ordered_json(to_utf8(text));
}

}  // namespace

ordered_json note_to_dict(const Note& note) {
    ordered_json dict = ordered_json::object();
    for_each_field(note, [&dict](const char* name, const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, QString>) {
            // A colour that another program left NULL stays null and comes back as the
            // default; a missing content is empty text.
            dict[name] = std::string_view(name) == "content" ? ordered_json(to_utf8(value))
                                                             : text_or_null(value);
        } else {
            dict[name] = value;
        }
    });
    return dict;
}

ordered_json build_export(const std::vector<Note>& notes, const QDateTime& now) {
    ordered_json document = ordered_json::object();
    document["format"] = EXPORT_FORMAT;
    document["version"] = EXPORT_VERSION;
    document["exported_at"] = to_utf8(now.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    ordered_json list = ordered_json::array();
    for (const Note& note : notes) list.push_back(note_to_dict(note));
    document["notes"] = std::move(list);
    return document;
}

QString export_json_text(const ordered_json& document) {
    return from_utf8(document.dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

QString build_html(const std::vector<Note>& notes, const QDateTime& now) {
    QString page;
    const auto line = [&page](const QString& text) { page += text + u'\n'; };
    line(QStringLiteral("<!DOCTYPE html>"));
    line(QStringLiteral("<html lang=\"ru\">"));
    line(QStringLiteral("<head>"));
    line(QStringLiteral("<meta charset=\"utf-8\">"));
    line(QStringLiteral("<title>%1</title>").arg(TITLE));
    line(QStringLiteral("<style>"));
    page += QString::fromUtf8(STYLE_SHEET);
    line(QStringLiteral("</style>"));
    line(QStringLiteral("</head>"));
    line(QStringLiteral("<body>"));
    line(QStringLiteral("<h1>%1</h1>").arg(TITLE));
    line(QStringLiteral("<div class=\"subtitle\">Выгружено %1 · заметок: %2</div>")
             .arg(now.toString(QStringLiteral("dd.MM.yyyy HH:mm")))
             .arg(notes.size()));
    line(QStringLiteral("<div class=\"grid\">"));
    for (const Note& note : notes) line(card_line(note));
    line(QStringLiteral("</div>"));
    line(QStringLiteral("</body>"));
    line(QStringLiteral("</html>"));
    return page;
}

void write_text(const QString& path, const QString& text) {
    // The text goes to a temporary file that replaces the target only when complete.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            to_utf8(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())));
}

void backup_database(Database& database, const QString& path) {
    {
        SQLite::Database connection(to_utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Transaction transaction(connection);
        database.backup_to(connection);
        transaction.commit();
    }
    logger->info("Manual database backup written to {}", path);
}

QString default_export_name(const QString& extension, const QDate& today) {
    return QStringLiteral("Pinvora_%1.%2")
        .arg(today.toString(QStringLiteral("yyyy-MM-dd")), extension);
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

std::vector<ImportedNote> parse_export(const ordered_json& document) {
    if (!document.is_object()) throw TransferError(NOT_AN_EXPORT);
    const ordered_json* format = member(document, "format");
    if (!format || !format->is_string() || format->get<std::string>() != EXPORT_FORMAT)
        throw TransferError(NOT_AN_EXPORT);

    const ordered_json* version = member(document, "version");
    if (version && !is_accepted_version(*version))
        throw TransferError(NEWER_VERSION.arg(version->is_string()
                                                  ? from_utf8(version->get<std::string>())
                                                  : json_literal(*version)));

    const ordered_json* notes = member(document, "notes");
    if (!notes || !notes->is_array()) throw TransferError(NO_NOTE_LIST);
    if (notes->empty()) throw TransferError(NO_NOTES);

    std::vector<ImportedNote> records;
    records.reserve(notes->size());
    for (const ordered_json& element : *notes) records.push_back(note_from_dict(element));
    return records;
}

std::vector<ImportedNote> parse_export_bytes(const QByteArray& data) {
    if (const auto fault = utf8_fault(data)) throw TransferError(UNREADABLE.arg(*fault));
    // The parser would skip a byte-order mark silently; the format has none.
    if (data.startsWith(UTF8_BOM))
        throw TransferError(NOT_JSON.arg(
            QStringLiteral("parse error at line 1, column 1: unexpected byte-order mark")));

    const std::string text = data.toStdString();
    if (const auto fault = SyntaxCheck(text).fault()) throw TransferError(NOT_JSON.arg(*fault));
    return parse_export(ordered_json::parse(text));
}

std::vector<ImportedNote> read_export_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TransferError(UNREADABLE.arg(file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TransferError(UNREADABLE.arg(file.errorString()));
    return parse_export_bytes(data);
}
