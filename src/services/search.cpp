#include "services/search.h"

#include "common/rich_text.h"
#include "common/text.h"

namespace {

const QChar ELLIPSIS(0x2026);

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
            ++count;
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

QString normalise(const QString& query) {
    return query.trimmed();
}

bool is_active(const QString& query) {
    return !normalise(query).isEmpty();
}

std::optional<QRegularExpression> compile_query(const QString& query, bool regex) {
    const QString normalised = normalise(query);
    if (normalised.isEmpty()) return std::nullopt;
    // Unicode properties make \w, \b and \d know Cyrillic letters and digits, not ASCII only.
    QRegularExpression pattern(regex ? normalised : QRegularExpression::escape(normalised),
                               QRegularExpression::CaseInsensitiveOption |
                                   QRegularExpression::DotMatchesEverythingOption |
                                   QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.isValid()) {
        throw SearchError(QStringLiteral("Некорректное выражение: %1").arg(pattern.errorString()));
    }
    return pattern;
}

QString plain_text(const QString& content) {
    if (content.isEmpty()) return QString();
    if (!content.contains(u'<')) return content;
    return document_plain_text(content);
}

QList<Span> find_matched_spans(const QString& text,
                               const std::optional<QRegularExpression>& pattern) {
    QList<Span> spans;
    if (!pattern || text.isEmpty()) return spans;
    // The global iteration follows the Perl rule: after an empty match it first tries a
    // non-empty match at the same place, and only then moves one character on.
    QRegularExpressionMatchIterator matches = pattern->globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const Span span{match.capturedStart(), match.capturedEnd()};
        const qsizetype length = span.end - span.start;
        if (length > 0 && length <= MAX_HIGHLIGHT_LENGTH) spans.append(span);
    }
    return spans;
}

int count_matches(const QString& text, const std::optional<QRegularExpression>& pattern) {
    return static_cast<int>(find_matched_spans(text, pattern).size());
}

QString snippet(const QString& text, const QList<Span>& spans, int padding, int limit) {
    const QString collapsed = collapse_whitespace(text);
    if (spans.isEmpty() || collapsed.size() <= 2 * padding) return collapsed;

    const Span& first = spans.first();
    const qsizetype left = std::max<qsizetype>(0, collapsed_position(text, first.start) - padding);
    const qsizetype right =
        std::min<qsizetype>(collapsed.size(), collapsed_position(text, first.end) + padding);

    QString result = collapsed.mid(left, right - left).trimmed();
    if (left > 0) result.prepend(ELLIPSIS);
    if (right < collapsed.size()) result.append(ELLIPSIS);

    if (result.size() > limit) {
        qsizetype cut = result.lastIndexOf(u' ', limit - 1);
        if (cut < 0 || cut < limit / 2) cut = limit;
        QString head = result.left(cut);
        while (!head.isEmpty() && head.back().isSpace()) head.chop(1);
        result = head + ELLIPSIS;
    }
    return result;
}

QList<SearchResult> match_notes(const std::vector<Note>& notes, const QString& query, bool regex) {
    return match_notes(notes, query, regex,
                       [](const Note& note) { return plain_text(note.content); });
}

QList<SearchResult> match_notes(const std::vector<Note>& notes, const QString& query, bool regex,
                                const PlainTextOf& text_of) {
    QList<SearchResult> results;
    const std::optional<QRegularExpression> pattern = compile_query(query, regex);
    if (!pattern) return results;
    for (const Note& note : notes) {
        QString text = text_of(note);
        QList<Span> spans = find_matched_spans(text, pattern);
        if (spans.isEmpty()) continue;
        const int count = static_cast<int>(spans.size());
        QString line = snippet(text, spans);
        results.append(
            {note.id.value_or(-1), std::move(text), std::move(spans), std::move(line), count});
    }
    return results;
}
