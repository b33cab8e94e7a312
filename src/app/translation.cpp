#include "app/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "logging_config.h"

namespace {
std::shared_ptr<spdlog::logger> log() { return get_logger("main"); }

const QString CATALOGUE = QStringLiteral("qtbase_ru");
}  // namespace

QStringList translation_dirs() {
    QStringList folders;
    run_logged(*log(), "Failed to locate Qt translations path", [&] {
        folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    });
    // The Qt runtime files deployed beside the executable (the Windows package).
    folders << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    return folders;
}

QTranslator* install_translator(QCoreApplication& app) {
    for (const QString& folder : translation_dirs()) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(CATALOGUE, folder)) continue;
        translator->setParent(&app);
        app.installTranslator(translator.get());
        log()->info("Qt translation loaded from {}", folder);
        return translator.release();
    }
    QStringList quoted_folders;
    for (const QString& folder : translation_dirs()) quoted_folders << "'" + folder + "'";
    log()->info("Qt translation not found in [{}]", quoted_folders.join(", "));
    return nullptr;
}
