#pragma once

#include <QString>
#include <QTextDocument>

// What a screen reader says for a note, in its window and in the search's list: "Заметка: "
// and the first few words of its plain text, or "Заметка: пустая".
QString note_spoken_name(const QString& text);

// The same for the text of a document. Only its first lines are read, so a long note costs no
// more than a short one at every keystroke.
QString note_spoken_name(const QTextDocument* document);
