#pragma once

#include <QFile>
#include <QString>

#include "database/database.h"

// A notes database whose header is sound, so that opening it works, while some of its pages
// are overwritten: the damage a failing disk or a crashed copy leaves.
inline void write_damaged_database(const QString& path) {
    {
        Database database(path);
        Note note;
        note.content = QString(2000, u'ж');
        for (int index = 0; index < 100; ++index) database.create_note(note);
        database.close();
    }
    for (const QString& backup :
         {path + QStringLiteral(".bak.1"), path + QStringLiteral(".bak.2")}) {
        QFile::remove(backup);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return;
    constexpr int PAGE = 4096;
    for (int page = 3; page <= 6; ++page) {
        file.seek(qint64(page - 1) * PAGE);
        file.write(QByteArray(PAGE, '\xAB'));
    }
}
