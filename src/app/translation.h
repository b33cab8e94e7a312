#pragma once

#include <QStringList>

class QCoreApplication;
class QTranslator;

// Folders that may hold Qt's own Russian catalogue, in the order they are tried.
QStringList translation_dirs();

// Installs "qtbase_ru" from the first folder that has it; nullptr when none has.
QTranslator* install_translator(QCoreApplication& app);
