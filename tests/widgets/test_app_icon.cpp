#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtTest>

#include "widgets/app_icon.h"

class TestAppIcon : public QObject {
    Q_OBJECT

    QString icon_path() const {
        return QDir(QCoreApplication::applicationDirPath()).filePath(APP_ICON_FILE_NAME);
    }

private Q_SLOTS:
    void the_substitute_is_a_yellow_note_with_lines() {
        QVERIFY(app_icon().isNull());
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
            sizes << reader.read().width();
        }
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, QList<int>({16, 32, 48, 64, 256}));
    }

    void a_found_file_becomes_the_application_icon() {
        QVERIFY(QFile::exists(icon_path()));
        load_app_icon();
        QVERIFY(!app_icon().isNull());
        QVERIFY(app_icon().availableSizes().contains(QSize(256, 256)));
        QCOMPARE(create_app_icon().cacheKey(), app_icon().cacheKey());
        QFile::remove(icon_path());
    }
};

QTEST_MAIN(TestAppIcon)
#include "test_app_icon.moc"
