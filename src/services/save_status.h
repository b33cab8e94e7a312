#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include "database/note_store.h"

// The store the note windows write through: the database, watched. A write that fails starts an
// episode, announced once by failed() with the cause in words for the user; when every note that
// failed has been written again, recovered() ends it. A closed database (the program's own end)
// is no failure. A successful write costs one lookup in a set that is empty while all is well.
class SaveStatus : public QObject, public NoteStore {
    Q_OBJECT

public:
    explicit SaveStatus(NoteStore& store, QObject* parent = nullptr);

    // Writes through to the store; a failure is recorded and passed on unchanged.
    void save_note(const Note& note) override;
    // A deleted note can no longer be written; it no longer keeps an episode open.
    void forget(qint64 id);

    // The cause of the last failure, in words for the user.
    QString cause() const { return _cause; }

Q_SIGNALS:
    void failed(const QString& cause);
    void recovered();

private:
    void _record_success(qint64 id);

    NoteStore& _store;
    QSet<qint64> _failing;
    QString _cause;
};
