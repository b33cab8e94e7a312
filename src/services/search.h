#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/user_error.h"

// Lengths in characters (code points: an emoji outside the Basic Multilingual Plane is one
// character, though QString holds it in two units). Positions are QString indices.
inline constexpr int SNIPPET_PADDING = 34;
inline constexpr int MAX_SNIPPET_LENGTH = 120;
inline constexpr int MAX_HIGHLIGHT_LENGTH = 200;

// A regular expression that does not compile; the message is the text the user sees.
class SearchError : public UserFacingError<std::invalid_argument> {
public:
    using UserFacingError::UserFacingError;
};

// One match in a plain text: start included, end excluded.
struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// A note as a search sees it: its id and the plain text the user reads.
struct NoteText {
    qint64 id = 0;
    QString text;
};

// Gives the notes a search runs over, each time it is asked.
using NotesProvider = std::function<const std::vector<NoteText>&()>;

// One matching note: its whole plain text, its matches in order, the line shown in the list.
struct SearchResult {
    qint64 id = 0;
    QString text;
    QList<Span> spans;
    QString snippet;
    int count = 0;
};

// The search itself: names that say little without their namespace.
namespace search {

// The query without surrounding whitespace; a null query gives the empty text.
QString normalise(const QString& query);
bool is_active(const QString& query);

// The compiled query, absent when the query is not active. A literal query matches itself
// character for character and never fails. Throws SearchError when a regular expression does
// not compile.
std::optional<QRegularExpression> compile_query(const QString& query, bool regex = false);

// The text the user reads in a note: contents without markup are taken as they are.
QString plain_text(const QString& content);

// Successive non-overlapping matches, without empty ones and without ones longer than
// MAX_HIGHLIGHT_LENGTH (the scan goes on after those).
QList<Span> find_matched_spans(const QString& text,
                               const std::optional<QRegularExpression>& pattern);

// The collapsed text around the first span, with "…" where text was left out.
QString snippet(const QString& text, const QList<Span>& spans, int padding = SNIPPET_PADDING,
                int limit = MAX_SNIPPET_LENGTH);

// One record per matching note, in the order given, its snippet left empty: a caller that shows
// a few of many records makes the snippets of those it shows only. Throws SearchError.
QList<SearchResult> find_matches(const std::vector<NoteText>& notes, const QString& query,
                                 bool regex = false);

}  // namespace search
