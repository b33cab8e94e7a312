#include "services/search.h"

#include <string>

#include "common/note_document.h"
#include "common/text.h"

namespace {

const char32_t ELLIPSIS = U'\u2026';

// Whether the unit at `index` is the second half of a surrogate pair, so no character of its own.
bool continues_pair(QStringView text, qsizetype index) {
    return index > 0 && text.at(index).isLowSurrogate() && text.at(index - 1).isHighSurrogate();
}

// The characters of `text`, a surrogate pair counting as one.
qsizetype character_count(QStringView text) {
    qsizetype count = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (!continues_pair(text, index)) ++count;
    }
    return count;
}

// The text split at runs of whitespace and joined with single spaces.
QString collapse_whitespace(const QString& text) {
    QString collapsed;
    collapsed.reserve(text.size());
    bool pending_space = false;
    for (const QChar character : text) {
        if (character.isSpace()) {
            pending_space = !collapsed.isEmpty();
            continue;
        }
        if (pending_space) collapsed.append(u' ');
        pending_space = false;
        collapsed.append(character);
    }
    return collapsed;
}

// Where a position of the plain text lands in its collapsed form: the characters of the
// collapsed text that stand before it, a run of whitespace counting as one and leading
// whitespace as none.
qsizetype collapsed_position(const QString& text, qsizetype position) {
    qsizetype count = 0;
    bool seen_text = false;
    bool in_run = false;
    for (qsizetype index = 0; index < position; ++index) {
        if (!text.at(index).isSpace()) {
            if (!continues_pair(text, index)) ++count;
            seen_text = true;
            in_run = false;
        } else {
            if (seen_text && !in_run) ++count;
            in_run = true;
        }
    }
    return count;
}

}  // namespace

QString search::normalise(const QString& query) {
    return query.trimmed();
}

bool search::is_active(const QString& query) {
    return !normalise(query).isEmpty();
}

namespace {

// A literal query as the store would keep it: a lone surrogate, which no UTF-8 text can hold,
// becomes what the store makes of it, so the escaped pattern is valid UTF-16 and compiles.
QString storable(const QString& text) {
    return text_util::from_utf8(text_util::to_utf8(text));
}

}  // namespace

std::optional<QRegularExpression> search::compile_query(const QString& query, bool regex) {
    const QString normalised = normalise(query);
    if (normalised.isEmpty()) return std::nullopt;
    // Unicode properties make \w, \b and \d know Cyrillic letters and digits, not ASCII only.
    QRegularExpression pattern(
        regex ? normalised : QRegularExpression::escape(storable(normalised)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
            QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.isValid()) {
        throw SearchError(QStringLiteral("Некорректное выражение: %1").arg(pattern.errorString()));
    }
    return pattern;
}

QString search::plain_text(const QString& content) {
    if (content.isEmpty()) return QString();
    if (!content.contains(u'<')) return content;
    return note_plain_text(content);
}

QList<Span> search::find_matched_spans(const QString& text,
                                       const std::optional<QRegularExpression>& pattern) {
    QList<Span> spans;
    if (!pattern || text.isEmpty()) return spans;
    // The global iteration follows the Perl rule: after an empty match it first tries a
    // non-empty match at the same place, and only then moves one character on.
    QRegularExpressionMatchIterator matches = pattern->globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const Span span{match.capturedStart(), match.capturedEnd()};
        const qsizetype units = span.end - span.start;
        // A character takes one or two units, so only a long match needs counting.
        const bool too_long =
            units > MAX_HIGHLIGHT_LENGTH &&
            character_count(QStringView(text).sliced(span.start, units)) > MAX_HIGHLIGHT_LENGTH;
        if (units > 0 && !too_long) spans.append(span);
    }
    return spans;
}

QString search::snippet(const QString& text, const QList<Span>& spans, int padding, int limit) {
    const QString collapsed_text = collapse_whitespace(text);
    // Counted and cut in characters, so that a cut never splits a surrogate pair.
    const std::u32string collapsed = collapsed_text.toStdU32String();
    const auto length = static_cast<qsizetype>(collapsed.size());
    if (spans.isEmpty() || length <= 2 * padding) return collapsed_text;

    const Span& first = spans.first();
    const qsizetype left = std::max<qsizetype>(0, collapsed_position(text, first.start) - padding);
    const qsizetype right = std::min(length, collapsed_position(text, first.end) + padding);

    std::u32string result = collapsed.substr(left, right - left);
    // The collapsed text holds no whitespace but single spaces.
    const auto trim_trailing = [](std::u32string& piece) {
        while (!piece.empty() && piece.back() == U' ') piece.pop_back();
    };
    trim_trailing(result);
    if (!result.empty() && result.front() == U' ') result.erase(0, 1);
    if (left > 0) result.insert(result.begin(), ELLIPSIS);
    if (right < length) result.push_back(ELLIPSIS);

    if (static_cast<qsizetype>(result.size()) > limit) {
        std::size_t cut = result.rfind(U' ', static_cast<std::size_t>(limit - 1));
        if (cut == std::u32string::npos || cut < static_cast<std::size_t>(limit / 2)) cut = limit;
        result.resize(cut);
        trim_trailing(result);
        result.push_back(ELLIPSIS);
    }
    return QString::fromStdU32String(result);
}

QList<SearchResult> search::find_matches(const std::vector<NoteText>& notes, const QString& query,
                                         bool regex) {
    QList<SearchResult> results;
    const std::optional<QRegularExpression> pattern = compile_query(query, regex);
    if (!pattern) return results;
    for (const NoteText& note : notes) {
        QList<Span> spans = find_matched_spans(note.text, pattern);
        if (spans.isEmpty()) continue;
        const int count = static_cast<int>(spans.size());
        results.append({note.id, note.text, std::move(spans), QString(), count});
    }
    return results;
}
