#pragma once

#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

#include "database/database.h"
#include "services/settings.h"

// A fresh notes database in a temporary folder and the (private) settings store.
struct NoteFixture {
    QTemporaryDir folder;
    std::unique_ptr<Database> database = std::make_unique<Database>(folder.filePath("notes.db"));
    Settings settings;

    Note stored(const QVariantMap& fields = {}) {
        return *database->get_note(database->create_note(fields));
    }
};
