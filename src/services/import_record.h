#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <cstddef>
#include <stdexcept>

#include "common/user_error.h"
#include "models/note.h"

// A rejected import file. what() is the Russian message for the user, UTF-8.
class TransferError : public UserFacingError<std::runtime_error> {
public:
    using UserFacingError::UserFacingError;
};

// One note of an export file: its fields, with a fresh note's defaults for those the file does
// not give (or gives as null), and whether the file gave it a place (both x and y).
struct ImportedNote {
    Note note;
    bool has_place = false;
};

// What a reading found of the document around its notes; a missing member is null.
struct ExportOutline {
    bool is_object = false;
    const nlohmann::ordered_json* format = nullptr;
    const nlohmann::ordered_json* version = nullptr;
    bool has_note_list = false;
    std::size_t note_count = 0;
};

// Checks the document around its notes, in the order the user hears of the faults; throws
// TransferError on the first.
void check_outline(const ExportOutline& outline);
// One element of "notes". Whole numbers beyond int are clamped to int's range. Throws
// TransferError.
ImportedNote note_from_dict(const nlohmann::ordered_json& element);
// Refuses the content of the note numbered `number` (from 1) when its markup goes past a
// limit or refers to a file. Throws TransferError.
void check_note_content(std::size_t number, const QString& content);
