#pragma once

#include <QString>

class Database;

// Copies the whole notes database into the SQLite file at `path`, replacing its content.
// Every failure (not a database, unwritable place, closed store) passes on unchanged.
void backup_database(Database& database, const QString& path);
