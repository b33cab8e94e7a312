/*
 * Takes the single-instance guard, then the data-folder lock, then sets the program's identity,
 * icon and names, and only then builds and starts the controller and enters the event loop. The
 * guard comes first so a second copy in the same session can hand its command over or leave before
 * touching the data folder. The folder lock is held in run_application's scope until the loop
 * returns. GuardRelease closes the guard on every return made after the guard exists, including
 * the failure paths.
 */
#include "app/startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "app/command_handover.h"
#include "app/command_line.h"
#include "common/text.h"
#include "database/database.h"
#include "logging_config.h"
#include "platform/app_identity.h"
#include "platform/product_name.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "widgets/app_icon.h"
#include "widgets/dialogs.h"

namespace {

const ModuleLogger logger{"main"};

// Both calls go straight to the platform checker, which is built together with the guard.
class MutexGuard final : public InstanceGuard {
public:
    bool is_running() const override { return _checker.is_running(); }
    void close() override { _checker.close(); }

private:
    platform::SingleInstanceChecker _checker;
};

// Releases the guard however run_application is left.
struct GuardRelease {
    // It is declared after the guard in run_application, so it is destroyed first and closes a
    // guard that still exists.
    InstanceGuard& guard;
    ~GuardRelease() { guard.close(); }
};

// Shows why the start failed. A session that ends the program meanwhile closes the box, so the
// program ends with its failure code instead of waiting for someone to close it.
void show_start_failure(const QString& text) {
    std::unique_ptr<QSocketNotifier> termination;
    // A negative descriptor means no signal pipe was installed; the box then stays open until
    // someone closes it.
    const int descriptor = platform::install_termination_signal_pipe();
    if (descriptor >= 0) {
        termination = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        QObject::connect(termination.get(), &QSocketNotifier::activated, [descriptor] {
            platform::drain_termination_signal_pipe(descriptor);
            logger->info("Termination signal received while the failure is shown, quitting");
            // Closing the active modal widget ends the critical box, so dialogs::critical returns
            // and the caller returns its failure code.
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
    }
    dialogs::critical(nullptr, QStringLiteral(PINVORA_NAME), text);
}

}  // namespace

std::unique_ptr<InstanceGuard> make_instance_guard() {
    return std::make_unique<MutexGuard>();
}

std::unique_ptr<platform::FileLock> lock_data_folder() {
    // The lock file is the database path with ".lock" appended, so it sits in the same folder.
    const QString path = default_db_path() + QStringLiteral(".lock");
    std::error_code ignored;  // a folder that cannot be made fails the database's opening
    std::filesystem::create_directories(text_util::to_fs_path(QFileInfo(path).absolutePath()),
                                        ignored);
    auto lock = std::make_unique<platform::FileLock>(text_util::to_fs_path(path));
    // An unavailable lock is only logged and the start goes on without it; only held_elsewhere
    // stops the start, in run_application.
    if (lock->state() == platform::FileLock::State::unavailable) {
        logger->warn("Cannot lock the data folder: {}", path);
    }
    return lock;
}

int run_application(QApplication& app, const StartupSeams& seams,
                    std::optional<platform::Command> command) {
    std::unique_ptr<InstanceGuard> guard;
    try {
        guard = seams.make_guard();
    } catch (const std::system_error& error) {
        log_exception(*logger, "Failed to create single-instance mutex", error);
        show_start_failure(QStringLiteral("Не удалось запустить приложение (мьютекс)."));
        return 1;
    }
    // From here on, every return closes the guard.
    GuardRelease release{*guard};
    if (guard->is_running()) {
        // With a copy already running, the hand-over's own result becomes this process's exit
        // code.
        if (command) return hand_over_command(*command);
        logger->info(PINVORA_NAME " already running — second instance exits");
        return 0;
    }
    if (command == platform::Command::quit) {
        logger->info(PINVORA_NAME " is not running — nothing to quit");
        return 0;
    }
    const std::unique_ptr<platform::FileLock> data_lock = lock_data_folder();
    // Another process holds the lock while the session guard saw no running copy, so that copy
    // cannot be reached for a hand-over.
    if (data_lock->state() == platform::FileLock::State::held_elsewhere) {
        logger->info(PINVORA_NAME " already runs on this data folder — second instance exits");
        if (!command) return 0;
        // The copy of another session cannot be reached from this one.
        tell_on_terminal(
            QStringLiteral(PINVORA_NAME " уже работает с этими заметками в другом сеансе: "
                                        "команда не передана."),
            true);
        return 1;
    }
    run_logged(*logger, "Failed to set AppUserModelID", [] { platform::set_app_user_model_id(); });
    load_app_icon();
    QCoreApplication::setApplicationName(QStringLiteral(PINVORA_NAME));
    QCoreApplication::setOrganizationName(QStringLiteral(PINVORA_NAME));
    // Closing the last window does not end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<App> controller;
    const bool started = run_logged(*logger, "Failed to initialize application", [&] {
        controller = std::make_unique<App>(app);
        controller->start();
    });
    if (!started) {
        // The partly built controller is destroyed before the failure box appears.
        controller.reset();
        show_start_failure(
            QStringLiteral("Не удалось запустить приложение.\n"
                           "Подробности — в журнале logs/pinvora.log."));
        return 1;
    }
    // Ended while starting (a termination signal during a question): no loop left to run.
    if (controller->ended()) return controller->exit_code();
    // The start command runs only once the controller has started and has not ended, before the
    // event loop begins.
    if (command) controller->run_start_command(*command);
    const int loop_code = QApplication::exec();
    // A nonzero code from the loop wins; otherwise the controller's exit code is returned.
    return loop_code != 0 ? loop_code : controller->exit_code();
}
