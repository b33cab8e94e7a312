/*
 * Tests the about dialog by finding its labels through named_child: the product texts and icon
 * size, the site link's rich text and its keyboard activation, and that the close button rejects
 * without ending the application. UrlCatcher takes the place of the browser: registered with
 * QDesktopServices::setUrlHandler for the site's scheme, it only appends each address it is asked
 * to open.
 */
#include <QDate>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "services/app_info.h"
#include "support/named_child.h"
#include "widgets/about_dialog.h"

// Stands in for the browser: keeps the addresses the program asks to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Has to be a slot: setUrlHandler calls it by the method name "open".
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
        QCOMPARE(named_child<QLabel>(dialog, "nameLabel")->text(), QStringLiteral("Pinvora 1.0.1"));
        QVERIFY(named_child<QLabel>(dialog, "nameLabel")->font().bold());
        // The name is drawn three points larger than the dialog's own font, e.g. 9 pt gives 12 pt.
        QCOMPARE(named_child<QLabel>(dialog, "nameLabel")->font().pointSizeF(),
                 dialog.font().pointSizeF() + 3);
        QCOMPARE(named_child<QLabel>(dialog, "taglineLabel")->text(),
                 QStringLiteral("Заметки на рабочем столе"));
        QCOMPARE(named_child<QLabel>(dialog, "authorLabel")->text(),
                 QStringLiteral("Автор: ") + APP_AUTHOR);
        QCOMPARE(named_child<QLabel>(dialog, "iconLabel")->size(), QSize(64, 64));
        QCOMPARE(named_child<QLabel>(dialog, "iconLabel")->pixmap().size(), QSize(64, 64));
        // Compared with the current year at run time, so the check keeps passing as years change.
        QVERIFY(named_child<QLabel>(dialog, "copyrightLabel")
                    ->text()
                    .contains(QString::number(QDate::currentDate().year())));
    }

    void site_link_opens_in_the_browser() {
        AboutDialog dialog;
        const auto* site_link = named_child<QLabel>(dialog, "siteLink");

        QCOMPARE(site_link->text(),
                 QStringLiteral("<a href=\"%1\">%2</a>").arg(APP_SITE, APP_SITE_LABEL));
        QCOMPARE(site_link->textFormat(), Qt::RichText);
        // With openExternalLinks, QLabel opens an activated link through QDesktopServices::openUrl
        // instead of emitting linkActivated.
        QVERIFY(site_link->openExternalLinks());
        QCOMPARE(site_link->toolTip(), APP_SITE);
    }

    void site_link_is_reached_by_tab_and_opened_by_enter() {
        AboutDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* site_link = named_child<QLabel>(dialog, "siteLink");
        UrlCatcher browser;
        const QString scheme = QUrl(APP_SITE).scheme();
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
        // At most three Tab presses from wherever focus starts; if the link is not reached by
        // then, the next comparison fails.
        for (int step = 0; step < 3 && QApplication::focusWidget() != site_link; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), site_link);
        QTest::keyClick(site_link, Qt::Key_Return);
        // Unregistered before the comparisons, so a failing check does not leave the handler
        // pointing at the catcher after it is destroyed.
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

        // The click is queued to run once exec() starts, and the exit 50 ms later, after the
        // dialog has closed.
        QTimer::singleShot(0, &dialog, [&] { buttons[0]->click(); });
        QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(7); });

        // Only our own exit ends the event loop.
        QCOMPARE(QCoreApplication::exec(), 7);
        // Closing hid the dialog with the reject result, not accept.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestAboutDialog)
#include "test_about_dialog.moc"
