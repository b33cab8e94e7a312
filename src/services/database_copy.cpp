/*
 * Writes a manual backup of the notes database into a SQLite file that is opened, or created, at
 * the given path, all inside one transaction.
 */
#include "services/database_copy.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include "common/text.h"
#include "database/database.h"
#include "logging_config.h"

namespace {

const ModuleLogger logger{"services.database_copy"};

}  // namespace

void backup_database(Database& database, const QString& path) {
    {
        // The inner scope closes the file before logging. A throw before commit() rolls back as
        // the Transaction is destroyed.
        SQLite::Database connection(text_util::to_utf8(path),
                                    SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Transaction transaction(connection);
        database.backup_to(connection);
        transaction.commit();
    }
    logger->info("Manual database backup written to {}", path);
}
