#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// A note's HTML read without the rich-text engine, in one linear pass: whether it stays within
// what the engine handles in good time, and its text when it does not. The engine's costs grow
// faster than the markup: tables nested a dozen deep take seconds to lay out, thousands of
// format changes in one paragraph minutes, and thousands of nested elements crash it.
namespace markup {

// Far above what the editor writes for the longest, most richly formatted note a person types
// or pastes (see the README), far below where the engine slows down noticeably.
inline constexpr qsizetype MAX_CHARACTERS = 4 * 1024 * 1024;
inline constexpr int MAX_DEPTH = 64;
inline constexpr int MAX_TABLE_DEPTH = 8;
inline constexpr int MAX_ELEMENTS = 20000;
inline constexpr int MAX_ELEMENTS_IN_BLOCK = 2000;
inline constexpr int MAX_STYLE_RULES = 100;

// The first limit a markup goes past, and the limit's value.
struct Excess {
    enum class Kind { characters, depth, table_depth, elements, elements_in_block, style_rules };
    Kind kind;
    qsizetype limit;
};

// The first limit `html` goes past, or nothing when it stays within all of them.
std::optional<Excess> excess(QStringView html);

// The limit in words for the user: "вложенность элементов больше 64 уровней".
QString describe(const Excess& excess);
// What the limit counts, in English for the log: "nested elements".
const char* counted(Excess::Kind kind);

// The text of `html` without its markup: character references decoded, whitespace collapsed,
// blocks and line breaks as line feeds; style sheets and scripts left out. For notes the
// engine must not see, so it never builds a document.
QString text_without_markup(QStringView html);

}  // namespace markup
