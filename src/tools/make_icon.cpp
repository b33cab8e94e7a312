// Writes the application's icon file at build time, from the same drawing as the substitute
// icon the program paints when the file is missing.
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "widgets/app_icon.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pinvora_make_icon OUTPUT.ico\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QByteArray bytes = app_icon_file_bytes();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "pinvora_make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
