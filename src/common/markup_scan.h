#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// A note's HTML read without the rich-text engine, in one linear pass: whether the engine may
// read it in good time, and its text when it may not. The limits that the engine's reading
// itself outgrows are checked here, before it sees the markup: thousands of nested elements
// take it seconds and crash it, and style rules cost once for every element. What grows only
// when the text is laid out (tables inside tables, many format changes in one paragraph) is
// measured on what the engine read, before any layout (NoteDocument).
namespace markup {

// Far above what the editor writes for the longest, most richly formatted note a person types
// or pastes (see the README), far below where the engine slows down noticeably.
inline constexpr qsizetype MAX_CHARACTERS = 4 * 1024 * 1024;
inline constexpr int MAX_DEPTH = 64;
inline constexpr int MAX_ELEMENTS = 20000;
inline constexpr int MAX_STYLE_RULES = 100;
// A word (a run without a space or a line break) lays out in time that grows with its square.
inline constexpr int MAX_WORD_LENGTH = 50000;
inline constexpr int MAX_TABLE_DEPTH = 8;
// Each table around a table doubles its layout: a table inside n others counts its grid of
// rows × columns 2^n times.
inline constexpr int MAX_TABLE_CELLS = 20000;
// A paragraph lays out in time that grows with the square of its format changes.
inline constexpr int MAX_FORMAT_RUNS = 2000;

// The first limit a markup goes past, and the limit's value.
struct Excess {
    enum class Kind {
        characters,
        depth,
        elements,
        style_rules,
        word_length,
        table_depth,
        table_cells,
        format_runs
    };
    Kind kind;
    qsizetype limit;
};

// What one pass over a markup found: the first limit of the markup itself that it goes past,
// and whether laying it out could still go past a limit of the layout (it has tables, or more
// elements than a paragraph may have format changes), so that what the engine reads must be
// measured before anything is laid out.
struct Scan {
    std::optional<Excess> excess;
    bool layout_may_grow = false;
};
Scan scan(QStringView html);

// The first limit of the markup itself that `html` goes past, or nothing.
std::optional<Excess> excess(QStringView html);

// The limit in words for the user: "вложенность элементов больше 64 уровней".
QString describe(const Excess& excess);
// What the limit counts, in English for the log: "nested elements".
const char* counted(Excess::Kind kind);

// The text of `html` without its markup: character references decoded, text as written,
// blocks and line breaks as line feeds; style sheets and scripts left out; a word longer than
// a thousand characters gets an invisible break opportunity (a zero-width space) after every
// thousand, or laying it out would take minutes. For notes the engine must not read, so it never
// builds a document.
QString text_without_markup(QStringView html);

}  // namespace markup
