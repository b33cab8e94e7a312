#include "services/transfer.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/markup_scan.h"
#include "common/note_document.h"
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
const QString NOTE_TOO_COMPLEX = QStringLiteral("Заметка %1 слишком сложна: %2.");
const QString NOTE_REFERS_OUTSIDE = QStringLiteral(
    "Заметка %1 ссылается на файл вне заметки: %2. Такие ссылки могли бы "
    "показать чужой программе ваши файлы.");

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
// as written in JSON; long values cut.
QString repr(const ordered_json& value) {
    return value.is_string() ? quoted(shortened(from_utf8(value.get<std::string>())))
                             : shortened(json_literal(value));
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

// A note of the file as the user can find it there: its number and its first words.
QString note_label(std::size_t number, const QString& content) {
    const QString words = shortened(markup::text_without_markup(content).simplified(), 40);
    if (words.isEmpty()) return QStringLiteral("№%1").arg(number);
    return QStringLiteral("№%1 («%2»)").arg(number).arg(words);
}

// Refuses a note whose markup goes past a limit or refers to a file: the rich-text engine
// would hang or crash on the first, and the second, shown, would read the reader's files.
void check_content(std::size_t number, const QString& content) {
    NoteDocument document;
    if (const std::optional<markup::Excess> excess = document.set_note_html(content))
        throw TransferError(
            NOTE_TOO_COMPLEX.arg(note_label(number, content), markup::describe(*excess)));
    const QStringList outside = document.outside_references();
    if (!outside.isEmpty())
        throw TransferError(NOTE_REFERS_OUTSIDE.arg(note_label(number, content),
                                                    quoted(shortened(outside.first()))));
}

bool is_accepted_version(const ordered_json& version) {
    if (version.is_number_unsigned()) return version.get<std::uint64_t>() <= EXPORT_VERSION;
    if (version.is_number_integer()) return version.get<std::int64_t>() <= EXPORT_VERSION;
    return false;
}

// Checks of parse_export that come before the notes, on the members as found (null: missing).
void check_header(const ordered_json* format, const ordered_json* version) {
    if (!format || !format->is_string() || format->get<std::string>() != EXPORT_FORMAT)
        throw TransferError(NOT_AN_EXPORT);
    if (version && !is_accepted_version(*version))
        throw TransferError(NEWER_VERSION.arg(shortened(version->is_string()
                                                            ? from_utf8(version->get<std::string>())
                                                            : json_literal(*version))));
}

// The checks of the "notes" member itself.
void check_note_list(const ordered_json* notes) {
    if (!notes || !notes->is_array()) throw TransferError(NO_NOTE_LIST);
    if (notes->empty()) throw TransferError(NO_NOTES);
}

// Line and column of a byte offset, counted the way the JSON parser counts them.
QString location_of(const char* begin, const char* end, std::size_t offset) {
    const std::string_view text(begin, std::size_t(end - begin));
    offset = std::min(offset, text.size());
    const auto line = std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n') + 1;
    const auto line_start = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
    const std::size_t column = line_start == std::string::npos ? offset : offset - line_start - 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The parser's message without its "[json.exception.…] " tag, the text it quotes at the end
// ("last read: '…'") cut to a readable length.
QString parser_message(const nlohmann::detail::exception& error) {
    const std::string what = error.what();
    const auto tag_end = what.find("] ");
    const QString message =
        from_utf8(tag_end == std::string::npos ? what : what.substr(tag_end + 2));
    static const QString LAST_READ = QStringLiteral("last read: '");
    const qsizetype quote = message.indexOf(LAST_READ);
    if (quote < 0) return message;
    const qsizetype start = quote + LAST_READ.size();
    const qsizetype close = message.indexOf(u'\'', start);
    if (close < 0) return message;
    return message.left(start) + shortened(message.mid(start, close - start)) + message.mid(close);
}

// Builds one JSON value from parser events in time linear in its size. The parser's own
// builder looks every key up in the members so far, which is quadratic for the ordered
// objects; here the value's own members are filtered by `wanted` (a repeated one replaces the
// earlier, as in the parser's value), and members of deeper objects are appended as they come:
// they are only ever tested for emptiness or shown in a message.
class ValueBuilder {
public:
    using Wanted = bool (*)(std::string_view);
    explicit ValueBuilder(Wanted wanted) : _wanted(wanted) {}

    // Each returns whether the value is complete.
    bool scalar(ordered_json&& value) {
        if (skipped()) return false;
        if (_open.empty()) {
            _value = std::move(value);
            return true;
        }
        put(std::move(value));
        return false;
    }
    void key(std::string& name) {
        if (_skipped_depth > 0) return;
        _skip_next = _open.size() == 1 && _wanted && !_wanted(name);
        _key = std::move(name);
    }
    void start(ordered_json&& container) {
        if (_skipped_depth > 0 || _skip_next) {
            _skip_next = false;
            ++_skipped_depth;
        } else if (_open.empty()) {
            _value = std::move(container);
            _open.push_back(&_value);
        } else {
            _open.push_back(&put(std::move(container)));
        }
    }
    bool end() {
        if (_skipped_depth > 0) {
            --_skipped_depth;
            return false;
        }
        _open.pop_back();
        return _open.empty();
    }
    ordered_json take() { return std::move(_value); }

private:
    // Whether a scalar belongs to a member that is not kept.
    bool skipped() {
        const bool skip = _skipped_depth > 0 || _skip_next;
        _skip_next = false;
        return skip;
    }

    ordered_json& put(ordered_json&& value) {
        ordered_json& container = *_open.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return container.back();
        }
        if (_open.size() == 1 && _wanted) return container[_key] = std::move(value);
        auto& members = container.get_ref<ordered_json::object_t&>();
        members.emplace_back(std::move(_key), std::move(value));
        return members.back().second;
    }

    Wanted _wanted;
    ordered_json _value;
    std::vector<ordered_json*> _open;
    std::string _key;
    bool _skip_next = false;
    int _skipped_depth = 0;
};

bool is_note_field(std::string_view name) {
    static const std::vector<std::string_view> FIELDS = [] {
        std::vector<std::string_view> names;
        for_each_field(Note{},
                       [&names](const char* field, const auto&) { names.push_back(field); });
        return names;
    }();
    return std::find(FIELDS.begin(), FIELDS.end(), name) != FIELDS.end();
}

// One pass over the text that checks its syntax (keeping the parser's description of the first
// fault with its position, turning number overflow into such a fault, stopping at
// MAX_JSON_DEPTH), keeps only the members of the document that parse_export reads, and converts
// each element of "notes" as soon as it ends.
class ExportReader final : public nlohmann::json_sax<ordered_json> {
public:
    ExportReader(const char* begin, const ReadProgress* progress)
        : _begin(begin), _progress(progress) {}

    // Nothing once the text was read; the parse fault otherwise.
    std::optional<QString> fault() const { return _fault; }
    bool cancelled() const { return _progress && _progress->cancelled(); }
    void set_end(const char* end) { _end = end; }

    // The result of parse_export for the document read.
    std::vector<ImportedNote> records() && {
        if (!_root_is_object) throw TransferError(NOT_AN_EXPORT);
        check_header(_format ? &*_format : nullptr, _version ? &*_version : nullptr);
        if (!_notes_are_array) throw TransferError(NO_NOTE_LIST);
        if (_element_count == 0) throw TransferError(NO_NOTES);
        if (_element_fault) throw TransferError(*_element_fault);
        return std::move(_records);
    }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool string(string_t& value) override { return scalar(std::move(value)); }
    bool binary(binary_t&) override { return true; }
    bool key(string_t& name) override {
        if (_builder) {
            _builder->key(name);
        } else if (_depth == 1) {
            _member = name == "format"    ? Member::Format
                      : name == "version" ? Member::Version
                      : name == "notes"   ? Member::Notes
                                          : Member::Other;
        }
        return !cancelled();
    }
    bool start_object(std::size_t) override { return start(ordered_json::object()); }
    bool start_array(std::size_t) override { return start(ordered_json::array()); }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }

    bool parse_error(std::size_t offset, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // Syntax errors carry their position already; the overflow of a number does not.
        _fault = dynamic_cast<const ordered_json::parse_error*>(&error)
                     ? parser_message(error)
                     : QStringLiteral("parse error at %1: %2")
                           .arg(location_of(_begin, _end, offset), parser_message(error));
        return false;
    }

private:
    enum class Member { Other, Format, Version, Notes };

    bool in_notes() const { return _notes_are_array && _depth >= 2 && _member == Member::Notes; }

    bool scalar(ordered_json&& value) {
        if (_builder) {
            if (_builder->scalar(std::move(value))) finish_value();
        } else if (_depth == 0) {
            _root_is_object = false;
        } else if (_depth == 1) {
            member_value(std::move(value), false);
        } else if (_depth == 2 && in_notes()) {
            element(std::move(value));
        }
        return !cancelled();
    }

    bool start(ordered_json&& container) {
        const int level = _depth++;
        if (_depth > MAX_JSON_DEPTH) {
            _fault = QStringLiteral("nesting deeper than %1 levels").arg(MAX_JSON_DEPTH);
            return false;
        }
        if (_builder) {
            _builder->start(std::move(container));
        } else if (level == 0) {
            _root_is_object = container.is_object();
        } else if (level == 1) {
            member_value(std::move(container), true);
        } else if (level == 2 && in_notes() && !_element_fault) {
            _builder.emplace(is_note_field);
            _builder->start(std::move(container));
        } else if (level == 2 && in_notes()) {
            ++_element_count;
        }
        return !cancelled();
    }

    bool end() {
        --_depth;
        if (_builder) {
            if (_builder->end()) finish_value();
        } else if (_depth == 1 && _member == Member::Notes) {
            _member = Member::Other;
        }
        return !cancelled();
    }

    // The start of a member of the document: a scalar, or a container that begins.
    void member_value(ordered_json&& value, bool opens) {
        switch (_member) {
            case Member::Format:
            case Member::Version:
                _builder.emplace(nullptr);
                if (opens) {
                    _builder->start(std::move(value));
                } else if (_builder->scalar(std::move(value))) {
                    finish_value();
                }
                break;
            case Member::Notes:
                // A repeated member replaces the earlier one, as in a parsed value.
                _notes_are_array = opens && value.is_array();
                _records.clear();
                _element_count = 0;
                _element_fault.reset();
                if (!_notes_are_array) _member = Member::Other;
                break;
            case Member::Other:
                break;
        }
    }

    void finish_value() {
        ordered_json value = _builder->take();
        _builder.reset();
        if (_depth >= 2) {
            element(std::move(value));
        } else if (_member == Member::Format) {
            _format = std::move(value);
        } else {
            _version = std::move(value);
        }
    }

    void element(ordered_json&& value) {
        ++_element_count;
        if (_element_fault) return;
        try {
            _records.push_back(note_from_dict(value));
            check_content(_element_count, _records.back().note.content);
            share_colours(_records.back().note);
        } catch (const TransferError& error) {
            _element_fault = error.message();
            _records = {};
        }
    }

    // Most notes of a file share a few colours; one copy of each text keeps big files small.
    void share_colours(Note& note) {
        for (QString* colour : {&note.background_color, &note.text_color}) {
            const auto known = _colours.constFind(*colour);
            if (known != _colours.cend()) {
                *colour = *known;
            } else if (_colours.size() < MAX_SHARED_COLOURS) {
                _colours.insert(*colour);
            }
        }
    }

    static constexpr qsizetype MAX_SHARED_COLOURS = 256;

    const char* _begin;
    const char* _end = nullptr;
    const ReadProgress* _progress;
    int _depth = 0;
    bool _root_is_object = false;
    Member _member = Member::Other;
    std::optional<ValueBuilder> _builder;
    std::optional<ordered_json> _format;
    std::optional<ordered_json> _version;
    bool _notes_are_array = false;
    std::size_t _element_count = 0;
    std::optional<QString> _element_fault;
    std::vector<ImportedNote> _records;
    QSet<QString> _colours;
    std::optional<QString> _fault;
};

// Hands the text to the parser byte by byte and tells `progress` how far it got.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, const char* begin, ReadProgress* progress)
        : _at(at), _begin(begin), _progress(progress) {}

    reference operator*() const { return *_at; }
    CountingIterator& operator++() {
        ++_at;
        if (_progress && ((_at - _begin) & PROGRESS_STEP_MASK) == 0)
            _progress->set_done(_at - _begin);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return _at == other._at; }

private:
    static constexpr std::ptrdiff_t PROGRESS_STEP_MASK = 0xFFFF;

    const char* _at;
    const char* _begin;
    ReadProgress* _progress;
};

// Where the first byte that is not UTF-8 is, or nothing when all are. Checked in slices, so
// that a big file is never held twice.
std::optional<QString> utf8_fault(const QByteArray& data) {
    constexpr qsizetype SLICE = 1 << 20;
    const auto is_continuation = [&data](qsizetype at) {
        return at < data.size() && (quint8(data.at(at)) & 0xC0) == 0x80;
    };
    bool valid = true;
    for (qsizetype at = 0; at < data.size() && valid;) {
        // Slices end before the first byte of a sequence, so none is cut in two.
        qsizetype end = std::min(at + SLICE, data.size());
        for (int back = 0; back < 3 && end > at + 1 && is_continuation(end); ++back) --end;
        QStringDecoder slice(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                       QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = slice.decode(QByteArrayView(data).sliced(at, end - at));
        valid = !slice.hasError();
        at = end;
    }
    if (valid) return std::nullopt;
    // The rare failure may take its time: valid sequences come back unchanged, so the first
    // difference is the first bad byte.
    // A leading byte-order mark is kept, so offsets stay those of the file.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(data);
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
    QString text = note_plain_text(note.content);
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

// Why a write failed, as the system's code: the one the system left, else what the folder and
// Qt's kind of failure tell (Qt on Windows reports through its own codes).
std::error_code write_failure_code(const QString& path, QFileDevice::FileError kind,
                                   int system_code) {
    if (system_code != 0) return {system_code, std::generic_category()};
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    switch (kind) {
        case QFileDevice::ResourceError:
            return std::make_error_code(std::errc::no_space_on_device);
        case QFileDevice::PermissionsError:
            return std::make_error_code(std::errc::permission_denied);
        default:
            return std::make_error_code(std::errc::io_error);
    }
}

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
    errno = 0;
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    const int system_code = errno;
    logger->error("Cannot write {}: {}", path, file.errorString());
    throw std::system_error(write_failure_code(path, file.error(), system_code), "файл не записан");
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
    check_header(member(document, "format"), member(document, "version"));
    const ordered_json* notes = member(document, "notes");
    check_note_list(notes);

    std::vector<ImportedNote> records;
    records.reserve(notes->size());
    for (const ordered_json& element : *notes) {
        records.push_back(note_from_dict(element));
        check_content(records.size(), records.back().note.content);
    }
    return records;
}

std::vector<ImportedNote> parse_export_bytes(const QByteArray& data, ReadProgress* progress) {
    if (progress) progress->set_total(data.size());
    if (const auto fault = utf8_fault(data)) throw TransferError(UNREADABLE.arg(*fault));
    // The parser takes a NUL byte for the end of the text and would accept whatever follows;
    // JSON has no place for one, inside strings or out.
    if (const qsizetype nul = data.indexOf('\0'); nul >= 0)
        throw TransferError(UNREADABLE.arg(QStringLiteral("NUL byte at offset %1").arg(nul)));
    // The parser would skip a byte-order mark silently; the format has none.
    if (data.startsWith(UTF8_BOM))
        throw TransferError(NOT_JSON.arg(
            QStringLiteral("parse error at line 1, column 1: unexpected byte-order mark")));

    const char* begin = data.constData();
    const char* end = begin + data.size();
    ExportReader reader(begin, progress);
    reader.set_end(end);
    const bool read = ordered_json::sax_parse(CountingIterator(begin, begin, progress),
                                              CountingIterator(end, begin, progress), &reader);
    if (reader.cancelled()) throw ImportCancelled();
    if (!read) throw TransferError(NOT_JSON.arg(reader.fault().value_or(QString())));
    if (progress) progress->set_done(data.size());
    return std::move(reader).records();
}

std::vector<ImportedNote> read_export_file(const QString& path, ReadProgress* progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TransferError(UNREADABLE.arg(file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TransferError(UNREADABLE.arg(file.errorString()));
    return parse_export_bytes(data, progress);
}
