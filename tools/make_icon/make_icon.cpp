// Draws the program's icon files at build time, from the same picture the program paints when
// its icon file is missing:
//   pinvora_make_icon ICON.ico          the Windows icon, every size of ICO_SIZES in one file
//   pinvora_make_icon SIZE IMAGE.png    one size as a PNG image (the Linux icon theme)
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "common/app_icon_image.h"
#include "ico_file.h"

namespace {

bool write_file(const char* path, const QByteArray& bytes) {
    QFile file(QString::fromLocal8Bit(path));
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr,
                     "usage: pinvora_make_icon ICON.ico | pinvora_make_icon SIZE IMAGE.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);
    if (argc == 2) {
        if (write_file(argv[1], ico_file_bytes(ICO_SIZES))) return 0;
        std::fprintf(stderr, "pinvora_make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    bool ok = false;
    const int size = QByteArray(argv[1]).toInt(&ok);
    if (!ok || size <= 0 ||
        !draw_app_icon_image(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "pinvora_make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
