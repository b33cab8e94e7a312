#include "common/markup_scan.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <string_view>
#include <vector>

namespace markup {
namespace {

bool is_letter(QChar character) {
    const char16_t unit = character.unicode();
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool is_space(QChar character) {
    const char16_t unit = character.unicode();
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f';
}

bool among(QStringView name, std::initializer_list<std::u16string_view> names) {
    return std::any_of(names.begin(), names.end(), [name](std::u16string_view candidate) {
        return name.compare(QStringView(candidate.data(), qsizetype(candidate.size())),
                            Qt::CaseInsensitive) == 0;
    });
}

// Elements that hold nothing, so they never nest.
bool is_void(QStringView name) {
    return among(name, {u"br", u"img", u"hr", u"meta", u"link", u"input", u"col", u"area", u"base",
                        u"param", u"wbr", u"source", u"embed", u"track"});
}

// Elements that start or end a block of text: each block is laid out on its own.
bool is_block(QStringView name) {
    return among(name, {u"p",     u"div",   u"li",     u"ul",         u"ol",     u"dl",
                        u"dt",    u"dd",    u"table",  u"tr",         u"td",     u"th",
                        u"thead", u"tbody", u"tfoot",  u"caption",    u"h1",     u"h2",
                        u"h3",    u"h4",    u"h5",     u"h6",         u"pre",    u"body",
                        u"html",  u"hr",    u"center", u"blockquote", u"address"});
}

// Elements whose start closes an open element of the same kind right before it: the engine
// reads "<p>a<p>b" as two paragraphs side by side, not one inside the other.
bool closes_its_like(QStringView name) {
    return among(name, {u"p", u"li", u"dt", u"dd", u"tr", u"td", u"th", u"option"});
}

// Elements whose content is text up to their end tag, never markup.
bool is_raw_text(QStringView name) {
    return among(name, {u"style", u"script", u"title", u"textarea"});
}

// What the scan meets, in order.
class Visitor {
public:
    virtual ~Visitor() = default;
    // Each returns false to stop the scan.
    virtual bool text(QStringView text) = 0;
    virtual bool start(QStringView name, bool self_closing) = 0;
    virtual bool end(QStringView name) = 0;
    virtual bool raw_text(QStringView name, QStringView text) = 0;
};

qsizetype skip_to(QStringView html, qsizetype from, QStringView marker) {
    const qsizetype at = html.indexOf(marker, from, Qt::CaseInsensitive);
    return at < 0 ? html.size() : at + marker.size();
}

// The end of a tag that starts at `from`: past the first '>' outside quoted attribute values.
qsizetype tag_end(QStringView html, qsizetype from, bool& self_closing) {
    QChar quote;
    for (qsizetype at = from; at < html.size(); ++at) {
        const QChar character = html[at];
        if (!quote.isNull()) {
            if (character == quote) quote = QChar();
        } else if (character == u'"' || character == u'\'') {
            quote = character;
        } else if (character == u'>') {
            self_closing = at > from && html[at - 1] == u'/';
            return at + 1;
        }
    }
    self_closing = false;
    return html.size();
}

QStringView name_at(QStringView html, qsizetype from) {
    qsizetype end = from;
    while (end < html.size() && !is_space(html[end]) && html[end] != u'/' && html[end] != u'>')
        ++end;
    return html.sliced(from, end - from);
}

void walk(QStringView html, Visitor& visitor) {
    qsizetype at = 0;
    qsizetype text_start = 0;
    const auto flush_text = [&](qsizetype until) {
        return until <= text_start || visitor.text(html.sliced(text_start, until - text_start));
    };
    while (at < html.size()) {
        if (html[at] != u'<' || at + 1 >= html.size()) {
            ++at;
            continue;
        }
        const QChar next = html[at + 1];
        qsizetype after = 0;
        if (next == u'!' || next == u'?') {
            if (!flush_text(at)) return;
            after = html.sliced(at).startsWith(u"<!--") ? skip_to(html, at + 4, u"-->")
                                                        : skip_to(html, at + 2, u">");
        } else if (next == u'/' && at + 2 < html.size() && is_letter(html[at + 2])) {
            if (!flush_text(at)) return;
            bool ignored = false;
            after = tag_end(html, at + 2, ignored);
            if (!visitor.end(name_at(html, at + 2))) return;
        } else if (is_letter(next)) {
            if (!flush_text(at)) return;
            bool self_closing = false;
            const QStringView name = name_at(html, at + 1);
            after = tag_end(html, at + 1, self_closing);
            if (!visitor.start(name, self_closing)) return;
            if (is_raw_text(name) && !self_closing) {
                const QString closing = QStringLiteral("</") + name.toString();
                const qsizetype close = html.indexOf(closing, after, Qt::CaseInsensitive);
                const qsizetype content_end = close < 0 ? html.size() : close;
                if (!visitor.raw_text(name, html.sliced(after, content_end - after))) return;
                bool ignored = false;
                after = close < 0 ? html.size() : tag_end(html, close + 2, ignored);
                if (close >= 0 && !visitor.end(name)) return;
            }
        } else {
            ++at;
            continue;
        }
        at = after;
        text_start = after;
    }
    flush_text(html.size());
}

// Counts what the engine's costs grow with and stops at the first limit passed.
class LimitCheck final : public Visitor {
public:
    std::optional<Excess> found;

    bool text(QStringView text) override {
        for (const QChar character : text) {
            _word = is_space(character) ? 0 : _word + 1;
            if (_word > MAX_WORD_LENGTH) return stop(Excess::Kind::word_length, MAX_WORD_LENGTH);
        }
        return true;
    }

    bool start(QStringView name, bool self_closing) override {
        if (++_elements > MAX_ELEMENTS) return stop(Excess::Kind::elements, MAX_ELEMENTS);
        if (is_block(name) || name.compare(u"br", Qt::CaseInsensitive) == 0) _word = 0;
        if (self_closing || is_void(name)) return true;
        if (closes_its_like(name) && !_open.empty() &&
            _open.back().compare(name, Qt::CaseInsensitive) == 0) {
            _open.pop_back();
        }
        _open.push_back(name.toString().toLower());
        if (int(_open.size()) > MAX_DEPTH) return stop(Excess::Kind::depth, MAX_DEPTH);
        return true;
    }

    bool end(QStringView name) override {
        if (is_block(name)) _word = 0;
        const QString closed = name.toString().toLower();
        const auto open = std::find(_open.rbegin(), _open.rend(), closed);
        if (open == _open.rend()) return true;
        const auto keep = _open.size() - std::size_t(open - _open.rbegin()) - 1;
        _open.resize(keep);
        return true;
    }

    bool raw_text(QStringView name, QStringView text) override {
        if (name.compare(u"style", Qt::CaseInsensitive) != 0) return true;
        _style_rules += int(text.count(u'{'));
        if (_style_rules > MAX_STYLE_RULES) return stop(Excess::Kind::style_rules, MAX_STYLE_RULES);
        return true;
    }

private:
    bool stop(Excess::Kind kind, qsizetype limit) {
        found = Excess{kind, limit};
        return false;
    }
    std::vector<QString> _open;
    int _elements = 0;
    int _style_rules = 0;
    int _word = 0;
};

// The character a reference stands for, or nothing when it is no reference the scan knows.
std::optional<char32_t> referenced_character(QStringView reference) {
    static const QHash<QString, char32_t> NAMED = {
        {QStringLiteral("amp"), U'&'},   {QStringLiteral("lt"), U'<'},
        {QStringLiteral("gt"), U'>'},    {QStringLiteral("quot"), U'"'},
        {QStringLiteral("apos"), U'\''}, {QStringLiteral("nbsp"), U' '},
    };
    if (reference.startsWith(u'#')) {
        bool ok = false;
        const bool hex = reference.size() > 1 && (reference[1] == u'x' || reference[1] == u'X');
        const uint code = reference.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        return char32_t(code);
    }
    const auto named = NAMED.constFind(reference.toString());
    if (named == NAMED.cend()) return std::nullopt;
    return *named;
}

// Collects the text, a line feed at every block's edge and every line break.
class TextCollector final : public Visitor {
public:
    QString result;

    bool text(QStringView text) override {
        // The line breaks that lay markup out between tags are no text; what stands inside a
        // paragraph is kept as written (the editor writes its paragraphs pre-wrapped).
        if (text.trimmed().isEmpty() && (text.contains(u'\n') || text.contains(u'\r'))) return true;
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (text[at] == u'&') {
                const qsizetype semicolon = text.indexOf(u';', at + 1);
                if (semicolon > at + 1 && semicolon - at <= 10) {
                    const auto decoded =
                        referenced_character(text.sliced(at + 1, semicolon - at - 1));
                    if (decoded) {
                        for (const QChar unit : QString::fromUcs4(&*decoded, 1)) append(unit);
                        at = semicolon;
                        continue;
                    }
                }
            }
            append(text[at]);
        }
        return true;
    }

    bool start(QStringView name, bool) override {
        if (is_block(name) || name.compare(u"br", Qt::CaseInsensitive) == 0) line_break();
        return true;
    }
    bool end(QStringView name) override {
        if (is_block(name)) line_break();
        return true;
    }
    bool raw_text(QStringView, QStringView) override { return true; }

private:
    static constexpr int WORD_BREAK_EVERY = 1000;

    void append(QChar character) {
        result += character;
        _word = is_space(character) ? 0 : _word + 1;
        if (_word < WORD_BREAK_EVERY) return;
        result += QChar(0x200B);
        _word = 0;
    }
    void line_break() {
        _word = 0;
        if (!result.isEmpty() && !result.endsWith(u'\n')) result += u'\n';
    }

    int _word = 0;
};

// Whether the engine could find tables or more elements than a paragraph may have format changes
// in `html`, judged from its characters alone: where the engine's reader and this scan read a
// malformed tag apart (an unclosed quote, a stray "<"), the scan must not be the one that sees
// less.
bool may_grow_in_layout(QStringView html) {
    qsizetype tags = 0;
    for (qsizetype at = 0; at < html.size(); ++at) {
        if (html[at] != u'<') continue;
        // Each tag starts or ends at most one format change.
        if (2 * ++tags + 1 > MAX_FORMAT_RUNS) return true;
        qsizetype name = at + 1;
        while (name < html.size() && (is_space(html[name]) || html[name] == u'/')) ++name;
        // table, thead, tbody, tfoot, tr, td, th: each of them makes the engine build a table.
        if (name < html.size() && (html[name] == u't' || html[name] == u'T')) return true;
    }
    return false;
}

}  // namespace

Scan scan(QStringView html) {
    if (html.size() > MAX_CHARACTERS) return {Excess{Excess::Kind::characters, MAX_CHARACTERS}};
    LimitCheck check;
    walk(html, check);
    return {check.found, may_grow_in_layout(html)};
}

std::optional<Excess> excess(QStringView html) {
    return scan(html).excess;
}

QString describe(const Excess& excess) {
    const QString limit = QLocale(QLocale::Russian).toString(excess.limit);
    switch (excess.kind) {
        case Excess::Kind::characters:
            return QStringLiteral("в разметке больше %1 знаков").arg(limit);
        case Excess::Kind::depth:
            return QStringLiteral("вложенность элементов больше %1 уровней").arg(limit);
        case Excess::Kind::table_depth:
            return QStringLiteral("вложенность таблиц больше %1 уровней").arg(limit);
        case Excess::Kind::table_cells:
            return QStringLiteral("в таблицах больше %1 ячеек (вложенные считаются многократно)")
                .arg(limit);
        case Excess::Kind::elements:
            return QStringLiteral("в разметке больше %1 элементов").arg(limit);
        case Excess::Kind::format_runs:
            return QStringLiteral("в одном абзаце больше %1 смен оформления").arg(limit);
        case Excess::Kind::style_rules:
            return QStringLiteral("в таблицах стилей больше %1 правил").arg(limit);
        case Excess::Kind::word_length:
            return QStringLiteral("в ней слово длиннее %1 знаков").arg(limit);
    }
    return {};
}

const char* counted(Excess::Kind kind) {
    switch (kind) {
        case Excess::Kind::characters:
            return "characters";
        case Excess::Kind::depth:
            return "nested elements";
        case Excess::Kind::table_depth:
            return "nested tables";
        case Excess::Kind::table_cells:
            return "table cells (weighted by nesting)";
        case Excess::Kind::elements:
            return "elements";
        case Excess::Kind::format_runs:
            return "format changes in one paragraph";
        case Excess::Kind::style_rules:
            return "style rules";
        case Excess::Kind::word_length:
            return "characters in one word";
    }
    return "";
}

QString text_without_markup(QStringView html) {
    TextCollector collector;
    walk(html, collector);
    while (collector.result.endsWith(u'\n')) collector.result.chop(1);
    return collector.result;
}

}  // namespace markup
