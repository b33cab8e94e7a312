#include <QApplication>

#include "logging_config.h"

int main(int argc, char* argv[]) {
    setup_logging();
    QApplication app(argc, argv);
    return 0;
}
