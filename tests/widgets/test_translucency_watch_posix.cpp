#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "widgets/translucency.h"

// The watch against a real X server and a real compositing manager (run_on_display.sh gives
// the display); under the offscreen platform there is nothing to watch.
class TestTranslucencyWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void follows_a_compositor_that_starts_and_stops() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X display");
        TranslucencyWatch watch;
        QVERIFY(!watch.available());
        QSignalSpy changes(&watch, &TranslucencyWatch::changed);
        QProcess compositor;
        compositor.start(QStringLiteral("xcompmgr"), {});
        QVERIFY(compositor.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 5000);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QVERIFY(watch.available());
        compositor.kill();
        compositor.waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, 5000);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
        QVERIFY(!watch.available());
    }
};

QTEST_MAIN(TestTranslucencyWatch)
#include "test_translucency_watch_posix.moc"
