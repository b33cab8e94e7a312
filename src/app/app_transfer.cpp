// Export to JSON and HTML, import from JSON, and the copy of the database.
#include <QDir>

#include "app/app.h"
#include "common/text.h"
#include "common/text_file.h"
#include "database/failure_text.h"
#include "logging_config.h"
#include "platform/product_name.h"
#include "services/database_copy.h"
#include "services/export_document.h"
#include "services/export_format.h"
#include "services/export_page.h"
#include "services/import_reader.h"
#include "widgets/dialogs.h"

namespace {
const ModuleLogger logger{"app.app"};

const QString EXPORT_TITLE = QStringLiteral("Экспорт заметок");
const QString IMPORT_TITLE = QStringLiteral("Импорт заметок");
const QString BACKUP_TITLE = QStringLiteral("Копия базы данных");
const QString NOTES_FILTERS =
    QStringLiteral("Файл заметок " PINVORA_NAME " (*.json);;Все файлы (*)");
}  // namespace

std::optional<std::vector<Note>> App::_notes_or_warn() {
    std::vector<Note> notes = _database.get_all_notes();
    if (!notes.empty()) return notes;
    dialogs::inform(nullptr, QStringLiteral(PINVORA_NAME),
                    QStringLiteral("Заметок нет — выгружать нечего."));
    return std::nullopt;
}

QString App::_ask_save_path(const QString& caption, const QString& proposed_name,
                            const QString& filters) {
    return dialogs::save_file_name(caption, proposed_name, filters);
}

bool App::_refuses_live_database(const QString& path, const QString& title) {
    // Written over, the open database (or the engine's files beside it) would be lost with
    // everything typed since; nothing is written and the user picks another name.
    if (!_database.owns_file(path)) return false;
    logger->warn("Refused to write over the open database: {}", path);
    dialogs::warn(nullptr, title,
                  QStringLiteral("Это файл открытой базы заметок, в него записывать нельзя:\n%1\n"
                                 "Выберите другое имя.")
                      .arg(QDir::toNativeSeparators(path)));
    return true;
}

void App::_export_text(const QString& caption, const QString& extension, const QString& filters,
                       const std::function<QString(const std::vector<Note>&)>& build) {
    const auto notes = _notes_or_warn();
    if (!notes) return;
    const QString path = _ask_save_path(caption, default_export_name(extension), filters);
    if (path.isEmpty() || _refuses_live_database(path, EXPORT_TITLE)) return;
    try {
        write_text(path, build(*notes));
    } catch (const std::exception& error) {
        log_exception(*logger, "Failed to export notes to " + path.toStdString(), error);
        dialogs::warn(
            nullptr, EXPORT_TITLE,
            QStringLiteral("Не удалось сохранить файл:\n%1").arg(describe_storage_failure(error)));
        return;
    }
    _notify(EXPORT_TITLE, QStringLiteral("Сохранено заметок: %1\n%2").arg(notes->size()).arg(path));
}

void App::_export_json() {
    _export_text(
        EXPORT_TITLE, QStringLiteral("json"), NOTES_FILTERS,
        [](const std::vector<Note>& notes) { return export_json_text(build_export(notes)); });
}

void App::_export_html() {
    _export_text(QStringLiteral("Экспорт заметок в HTML"), QStringLiteral("html"),
                 QStringLiteral("Веб-страница (*.html);;Все файлы (*)"),
                 [](const std::vector<Note>& notes) { return build_html(notes); });
}

void App::_import_json() {
    const QString path = dialogs::open_file_name(IMPORT_TITLE, NOTES_FILTERS);
    if (path.isEmpty()) return;
    const std::optional<std::vector<ImportedNote>> records = _read_import_file(path);
    if (!records) return;
    const QString question = QStringLiteral(
                                 "Добавить заметок из файла: %1?\n"
                                 "Существующие заметки останутся на месте.")
                                 .arg(records->size());
    if (dialogs::ask_yes_no(nullptr, IMPORT_TITLE, question) != QMessageBox::Yes) return;
    const ImportOutcome outcome = _manager.import_notes(*records);
    if (outcome.stored == 0) {
        _warn_nothing_imported();
        return;
    }
    QString message = QStringLiteral("Добавлено заметок: %1").arg(outcome.stored);
    if (outcome.without_window > 0) {
        message += QStringLiteral(
                       "\nНе показано заметок: %1\nИх слишком много, чтобы открыть все сразу: "
                       "найдите нужные через поиск.")
                       .arg(outcome.without_window);
    }
    _notify(IMPORT_TITLE, message);
}

std::optional<std::vector<ImportedNote>> App::_read_import_file(const QString& path) {
    std::vector<ImportedNote> records;
    ReadProgress progress;
    try {
        const bool read = dialogs::run_with_progress(
            IMPORT_TITLE, QStringLiteral("Чтение файла…"),
            {[&records, &progress, &path] { records = read_export_file(path, &progress); },
             [&progress] {
                 return progress.total() > 0 ? double(progress.done()) / double(progress.total())
                                             : 0.0;
             },
             [&progress] { progress.cancel(); }});
        if (read) return records;
        logger->info("Import cancelled: {}", path);
    } catch (const TransferError& error) {
        logger->warn("Import rejected: {}", error.what());
        dialogs::warn(nullptr, IMPORT_TITLE, text_util::from_utf8(error.what()));
    }
    return std::nullopt;
}

void App::_warn_nothing_imported() {
    dialogs::warn(nullptr, IMPORT_TITLE, QStringLiteral("Не удалось добавить ни одной заметки."));
}

void App::_backup_database() {
    const QString path = _ask_save_path(BACKUP_TITLE, default_export_name(QStringLiteral("db")),
                                        QStringLiteral("База данных SQLite (*.db);;Все файлы (*)"));
    if (path.isEmpty() || _refuses_live_database(path, BACKUP_TITLE)) return;
    try {
        backup_database(_database, path);
    } catch (const std::exception& error) {
        log_exception(*logger, "Failed to back up database to " + path.toStdString(), error);
        dialogs::warn(
            nullptr, BACKUP_TITLE,
            QStringLiteral("Не удалось создать копию:\n%1").arg(describe_storage_failure(error)));
        return;
    }
    _notify(BACKUP_TITLE, QStringLiteral("Сохранено:\n%1").arg(path));
}
