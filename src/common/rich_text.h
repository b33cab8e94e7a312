#pragma once

#include <QString>

// The plain text a Qt rich-text document makes of a note's HTML: blocks separated by line
// feeds, no-break spaces as plain spaces. An empty or null content gives empty text.
QString document_plain_text(const QString& html);
