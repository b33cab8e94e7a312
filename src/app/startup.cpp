#include "app/startup.h"

#include <QApplication>
#include <system_error>

#include "app/app.h"
#include "logging_config.h"
#include "platform/app_identity.h"
#include "platform/single_instance.h"
#include "widgets/app_icon.h"
#include "widgets/dialogs.h"

namespace {

const ModuleLogger logger{"main"};

class MutexGuard final : public InstanceGuard {
public:
    bool is_running() const override { return _checker.is_running(); }
    void close() override { _checker.close(); }

private:
    platform::SingleInstanceChecker _checker;
};

// Releases the guard however run_application is left.
struct GuardRelease {
    InstanceGuard& guard;
    ~GuardRelease() { guard.close(); }
};

}  // namespace

std::unique_ptr<InstanceGuard> make_instance_guard() {
    return std::make_unique<MutexGuard>();
}

int run_application(QApplication& app, const StartupSeams& seams) {
    std::unique_ptr<InstanceGuard> guard;
    try {
        guard = seams.make_guard();
    } catch (const std::system_error& error) {
        log_exception(*logger, "Failed to create single-instance mutex", error);
        dialogs::critical(nullptr, QStringLiteral("Pinvora"),
                          QStringLiteral("Не удалось запустить приложение (мьютекс)."));
        return 1;
    }
    GuardRelease release{*guard};
    if (guard->is_running()) {
        logger->info("Pinvora already running — second instance exits");
        return 0;
    }
    run_logged(*logger, "Failed to set AppUserModelID", [] { platform::set_app_user_model_id(); });
    load_app_icon();
    QCoreApplication::setApplicationName(QStringLiteral("Pinvora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pinvora"));
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<App> controller;
    const bool started = run_logged(*logger, "Failed to initialize application", [&] {
        controller = std::make_unique<App>(app);
        controller->start();
    });
    if (!started) {
        controller.reset();
        dialogs::critical(nullptr, QStringLiteral("Pinvora"),
                          QStringLiteral("Не удалось запустить приложение.\n"
                                         "Подробности — в журнале logs/pinvora.log."));
        return 1;
    }
    const int loop_code = QApplication::exec();
    return loop_code != 0 ? loop_code : controller->exit_code();
}
