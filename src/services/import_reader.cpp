#include "services/import_reader.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "common/text.h"
#include "services/json_value_builder.h"

using nlohmann::ordered_json;

namespace {

const QString UNREADABLE = QStringLiteral("Не удалось прочитать файл: %1");
const QString NOT_JSON = QStringLiteral("Файл не является корректным JSON: %1");

const QByteArray UTF8_BOM = QByteArrayLiteral("\xEF\xBB\xBF");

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
        text_util::from_utf8(tag_end == std::string::npos ? what : what.substr(tag_end + 2));
    static const QString LAST_READ = QStringLiteral("last read: '");
    const qsizetype quote = message.indexOf(LAST_READ);
    if (quote < 0) return message;
    const qsizetype start = quote + LAST_READ.size();
    const qsizetype close = message.indexOf(u'\'', start);
    if (close < 0) return message;
    return message.left(start) + text_util::shortened(message.mid(start, close - start)) +
           message.mid(close);
}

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
// MAX_JSON_DEPTH), keeps only the members of the document that an import reads, and converts
// each element of "notes" as soon as it ends.
class ExportReader final : public nlohmann::json_sax<ordered_json> {
public:
    ExportReader(const char* begin, const ReadProgress* progress)
        : _begin(begin), _progress(progress) {}

    // Nothing once the text was read; the parse fault otherwise.
    std::optional<QString> fault() const { return _fault; }
    bool cancelled() const { return _progress && _progress->cancelled(); }
    void set_end(const char* end) { _end = end; }

    // The notes of the document read. Throws TransferError on its first fault.
    std::vector<ImportedNote> records() && {
        check_outline({_root_is_object, _format ? &*_format : nullptr,
                       _version ? &*_version : nullptr, _notes_are_array, _element_count});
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
            check_note_content(_element_count, _records.back().note.content);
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
    std::optional<JsonValueBuilder> _builder;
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

}  // namespace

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
