#include <QApplication>

#include "app/startup.h"
#include "app/translation.h"
#include "logging_config.h"

int main(int argc, char* argv[]) {
    setup_logging();
    QApplication app(argc, argv);
    install_translator(app);
    return run_application(app);
}
