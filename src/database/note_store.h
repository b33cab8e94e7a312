#pragma once

#include "models/note.h"

// What a note window needs of the store: writing its own record. Throws the store's error when
// the record cannot be written.
class NoteStore {
public:
    virtual ~NoteStore() = default;
    virtual void save_note(const Note& note) = 0;
};
