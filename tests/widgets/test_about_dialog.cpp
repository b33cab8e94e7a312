#include <QDate>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "services/app_info.h"
#include "widgets/about_dialog.h"

// Stands in for the browser: keeps the addresses the program asks to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class TestAboutDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shows_the_product_facts() {
        AboutDialog dialog;

        QCOMPARE(dialog.windowTitle(), QStringLiteral("О программе"));
        QVERIFY(!dialog.windowIcon().isNull());
        // No version resource outside Windows: the fallback version.
        QCOMPARE(dialog.name_label->text(), QStringLiteral("Pinvora 1.0.1"));
        QVERIFY(dialog.name_label->font().bold());
        QCOMPARE(dialog.name_label->font().pointSizeF(), dialog.font().pointSizeF() + 3);
        QCOMPARE(dialog.tagline_label->text(), QStringLiteral("Заметки на рабочем столе"));
        QCOMPARE(dialog.author_label->text(), QStringLiteral("Автор: ") + APP_AUTHOR);
        QCOMPARE(dialog.icon_label->size(), QSize(64, 64));
        QCOMPARE(dialog.icon_label->pixmap().size(), QSize(64, 64));
        QVERIFY(
            dialog.copyright_label->text().contains(QString::number(QDate::currentDate().year())));
    }

    void site_link_opens_in_the_browser() {
        AboutDialog dialog;

        QCOMPARE(dialog.site_label->text(),
                 QStringLiteral("<a href=\"%1\">%2</a>").arg(APP_SITE, APP_SITE_LABEL));
        QCOMPARE(dialog.site_label->textFormat(), Qt::RichText);
        QVERIFY(dialog.site_label->openExternalLinks());
        QCOMPARE(dialog.site_label->toolTip(), APP_SITE);
    }

    void site_link_is_reached_by_tab_and_opened_by_enter() {
        AboutDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        UrlCatcher browser;
        const QString scheme = QUrl(APP_SITE).scheme();
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
        for (int step = 0; step < 3 && QApplication::focusWidget() != dialog.site_label; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), dialog.site_label);
        QTest::keyClick(dialog.site_label, Qt::Key_Return);
        QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(APP_SITE)});
        QVERIFY(dialog.isVisible());
    }

    void close_button_rejects_and_the_program_runs_on() {
        // As at start-up: a tray program outlives its windows.
        QApplication::setQuitOnLastWindowClosed(false);
        AboutDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<QAbstractButton*> buttons = dialog.findChild<QDialogButtonBox*>()->buttons();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->text(), QStringLiteral("Закрыть"));

        QTimer::singleShot(0, &dialog, [&] { buttons[0]->click(); });
        QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(7); });

        // Only our own exit ends the event loop.
        QCOMPARE(QCoreApplication::exec(), 7);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestAboutDialog)
#include "test_about_dialog.moc"
