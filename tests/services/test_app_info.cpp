#include <QDate>
#include <QtTest>

#include "services/app_info.h"

class TestAppInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void display_version_drops_one_trailing_zero_part_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        QTest::newRow("release") << "1.0.1.0"
                                 << "1.0.1";
        QTest::newRow("only the last zero") << "2.0.0.0"
                                            << "2.0.0";
        QTest::newRow("build number") << "1.0.1.3"
                                      << "1.0.1.3";
        // Only a whole zero part is dropped. A last part such as 10, which merely ends in a zero
        // digit, stays.
        QTest::newRow("last part ends in zero") << "1.0.1.10"
                                                << "1.0.1.10";
        QTest::newRow("four parts") << "1.2.3.4"
                                    << "1.2.3.4";
    }

    void display_version_drops_one_trailing_zero_part() {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        QCOMPARE(display_version(version), shown);
    }

    // The fallback is the version the build writes into the executable, as displayed.
    void fallback_is_the_project_version() {
        QCOMPARE(VERSION_FALLBACK, QStringLiteral("1.0.1"));
        QCOMPARE(VERSION_FALLBACK, display_version(QStringLiteral(PINVORA_VERSION)));
    }

    void executable_without_version_shows_the_fallback() {
        // The test binary has no version resource, so reading it gives an empty string, and
        // app_version then returns the fallback.
        QCOMPARE(app_info::version_from_exe(QCoreApplication::applicationFilePath()), QString());
        QCOMPARE(app_version(), VERSION_FALLBACK);
    }

    void copyright_names_this_year_and_the_author() {
        QCOMPARE(copyright_line(),
                 QStringLiteral("© %1 %2").arg(QDate::currentDate().year()).arg(APP_AUTHOR));
    }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "test_app_info.moc"
