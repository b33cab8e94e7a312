#pragma once

#include <QString>

// The per-user data folder: AppData/Local/Pinvora in the home folder, on every system. It holds
// the notes database, its backups and the log folder.
QString data_dir();
