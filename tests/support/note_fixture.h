#pragma once

#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>
#include <type_traits>

#include "database/database.h"
#include "services/settings.h"

// A fresh record with some fields set by column name, to describe test data briefly:
// note_with({{"x", 10}, {"content", "hello"}}). A name that is no field stops the test run.
inline Note note_with(const QVariantMap& fields) {
    Note note;
    qsizetype used = 0;
    for_each_field(note, [&](const char* name, auto& value) {
        const QVariant given = fields.value(QLatin1String(name));
        if (!given.isValid()) return;
        value = given.value<std::decay_t<decltype(value)>>();
        ++used;
    });
    if (used != fields.size()) qFatal("note_with: a name that is no note field");
    return note;
}

// A fresh notes database in a temporary folder and the (private) settings store.
struct NoteFixture {
    QTemporaryDir folder;
    std::unique_ptr<Database> database = std::make_unique<Database>(folder.filePath("notes.db"));
    Settings settings;

    Note stored(const QVariantMap& fields = {}) {
        return *database->get_note(database->create_note(note_with(fields)));
    }
};
