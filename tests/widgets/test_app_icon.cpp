#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "build_config.h"
#include "widgets/app_icon.h"

class TestAppIcon : public QObject {
    Q_OBJECT

    QString icon_path() const {
        return QDir(QCoreApplication::applicationDirPath()).filePath(APP_ICON_FILE_NAME);
    }

private Q_SLOTS:
    void the_substitute_is_a_yellow_note_with_lines() {
        QVERIFY(app_icon().isNull());
        QVERIFY(note_window_icon().isNull());
        const QImage first = create_app_icon().pixmap(64, 64).toImage();
        const QImage second = create_app_icon().pixmap(64, 64).toImage();
        QCOMPARE(first.size(), QSize(64, 64));
        QCOMPARE(first, second);
        QCOMPARE(first.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(first.pixelColor(30, 10).name(), QString("#ffd55e"));
        QVERIFY(first.pixelColor(30, 32).lightness() < 128);            // a line of "text"
        QCOMPARE(first.pixelColor(44, 52).name(), QString("#ffd55e"));  // the short last line
    }

    void the_built_icon_file_holds_every_size() {
        // The file the build drew beside the program, copied to where this test looks for it.
        QFile::remove(icon_path());
        QVERIFY(QFile::copy(QStringLiteral(PINVORA_BUILT_ICON), icon_path()));
        QImageReader reader(icon_path());
        QList<int> sizes;
        for (int index = 0; index < reader.imageCount(); ++index) {
            QVERIFY(reader.jumpToImage(index));
            const QImage image = reader.read();
            QCOMPARE(image.height(), image.width());
            // Every size is the same picture: opaque yellow in the middle of the note.
            QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 8).name(),
                     QString("#ffd55e"));
            sizes << image.width();
        }
        std::sort(sizes.begin(), sizes.end());
        // Windows draws 20, 24, 30 and 40 pixels at 125 % and 150 % scaling.
        QCOMPARE(sizes, QList<int>({16, 20, 24, 30, 32, 40, 48, 64, 256}));
    }

    void the_largest_image_of_the_icon_file_is_stored_as_png() {
        QFile file(QStringLiteral(PINVORA_BUILT_ICON));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An ICO file: a 6-byte header with the image count at byte 4, then a 16-byte entry per
        // image (its side at byte 0, 0 meaning 256; its byte count at 8; its data's offset at 12).
        const int count = qFromLittleEndian<quint16>(bytes.constData() + 4);
        QStringList stored;  // "side:format" of each directory entry
        for (int index = 0; index < count; ++index) {
            const char* entry = bytes.constData() + 6 + 16 * index;
            const int side =
                static_cast<quint8>(entry[0]) == 0 ? 256 : static_cast<quint8>(entry[0]);
            const quint32 length = qFromLittleEndian<quint32>(entry + 8);
            const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
            QVERIFY(offset + length <= static_cast<quint32>(bytes.size()));
            const bool png = bytes.mid(offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
            stored << QStringLiteral("%1:%2").arg(side).arg(png ? "png" : "bitmap");
            // A PNG of 256 pixels is a fraction of the 270 KB bitmap.
            if (png) QVERIFY(length < 64 * 1024);
        }
        QCOMPARE(stored.filter(":png"), QStringList{"256:png"});
    }

    void a_found_file_becomes_the_application_icon() {
        QVERIFY(QFile::exists(icon_path()));
        load_app_icon();
        QVERIFY(!app_icon().isNull());
        QVERIFY(app_icon().availableSizes().contains(QSize(256, 256)));
        QCOMPARE(create_app_icon().cacheKey(), app_icon().cacheKey());
        // Note windows carry only the small sizes: X keeps each window's icon in the server.
        QList<QSize> window_sizes = note_window_icon().availableSizes();
        std::sort(window_sizes.begin(), window_sizes.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(window_sizes, QList<QSize>({{16, 16}, {32, 32}, {48, 48}}));
        QFile::remove(icon_path());
    }

    void the_icon_file_is_found_beside_the_program_or_in_its_data_folder_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("in_data_folder");
        QTest::addColumn<QString>("found");  // which of the two, or neither
        QTest::newRow("beside the program") << true << false << "beside";
        QTest::newRow("in the installed data folder") << false << true << "data folder";
        QTest::newRow("in both: beside wins") << true << true << "beside";
        QTest::newRow("nowhere") << false << false << "";
    }

    void the_icon_file_is_found_beside_the_program_or_in_its_data_folder() {
        QFETCH(bool, beside);
        QFETCH(bool, in_data_folder);
        QFETCH(QString, found);
        // An installed layout: the program in PREFIX/bin and the data folder where the build
        // installs it, relative to the program.
        const QTemporaryDir prefix;
        const QDir bin(prefix.filePath("bin"));
        const QDir data(QDir::cleanPath(bin.filePath(PINVORA_DATA_DIR_FROM_PROGRAM)));
        if (in_data_folder && data == bin) QSKIP("here the data folder is the program's own");
        QVERIFY(bin.mkpath(".") && data.mkpath("."));
        const QString beside_file = bin.filePath(APP_ICON_FILE_NAME);
        const QString data_file = data.filePath(APP_ICON_FILE_NAME);
        if (beside) QVERIFY(QFile::copy(PINVORA_BUILT_ICON, beside_file));
        if (in_data_folder) QVERIFY(QFile::copy(PINVORA_BUILT_ICON, data_file));

        const QString expected = found == "beside"        ? beside_file
                                 : found == "data folder" ? data_file
                                                          : QString();
        QCOMPARE(find_app_icon_file(bin.path()), expected);
    }
};

QTEST_MAIN(TestAppIcon)
#include "test_app_icon.moc"
