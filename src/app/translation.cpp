/*
 * Builds a list of candidate folders for Qt's Russian catalogue, from the library path, the
 * executable's folder and a built-in resource folder, then installs the catalogue from the first
 * folder that loads it.
 */
#include "app/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "common/text.h"
#include "logging_config.h"

namespace {
const ModuleLogger logger{"main"};

const QString CATALOGUE = QStringLiteral("qtbase_ru");
const QString BUILT_IN_FOLDER = QStringLiteral(":/translations");
}  // namespace

QStringList translation_dirs() {
    QStringList folders;
    // A failing lookup is logged and just leaves this folder out.
    run_logged(*logger, "Failed to locate Qt translations path",
               [&] { folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath); });
    // The Qt runtime files deployed beside the executable.
    folders
        << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    // The copy built into a self-contained executable (the Windows program).
    if (QDir(BUILT_IN_FOLDER).exists()) folders << BUILT_IN_FOLDER;
    return folders;
}

QTranslator* install_translator(QCoreApplication& app) {
    for (const QString& folder : translation_dirs()) {
        // Translators that fail to load are freed at the end of their iteration; a loaded one is
        // parented to the app, which then owns it.
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(CATALOGUE, folder)) continue;
        translator->setParent(&app);
        app.installTranslator(translator.get());
        logger->info("Qt translation loaded from {}", folder);
        return translator.release();
    }
    QStringList quoted_folders;
    // The list is built again here only to log every folder that was tried.
    for (const QString& folder : translation_dirs()) quoted_folders << text_util::quoted(folder);
    logger->info("Qt translation not found in [{}]", quoted_folders.join(QStringLiteral(", ")));
    return nullptr;
}
