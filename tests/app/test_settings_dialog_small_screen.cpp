/*
 * Checks that the settings dialog fits a small screen, where its fields have to scroll while OK
 * stays in view. `main` sets up one offscreen 1024 × 600 screen and a scale factor of 1.5 before
 * creating the application, which gives about 682 × 400 device-independent pixels, and then runs
 * the single test.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/settings_dialog.h"
#include "services/settings.h"
#include "support/named_child.h"
#include "support/offscreen_screens.h"
#include "widgets/hotkey_edit.h"

// The settings dialog on a small laptop screen: 1024 × 600 pixels at a scale of 150 %.
class TestSettingsDialogSmallScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_dialog_fits_and_its_fields_scroll() {
        Settings settings;
        SettingsDialog dialog(settings);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QRect area = dialog.screen()->availableGeometry();
        // The message gives both heights, so a failure shows by how much the dialog is too tall.
        QVERIFY2(dialog.height() < area.height(),
                 qPrintable(QStringLiteral("%1 of %2").arg(dialog.height()).arg(area.height())));
        QVERIFY(dialog.width() <= area.width());
        // OK stays on the screen; the fields above it scroll.
        const QPushButton* ok =
            named_child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok);
        // A visible region that is not empty shows that OK is drawn on screen and not clipped by
        // the screen.
        QVERIFY(!ok->visibleRegion().isEmpty());
        QScrollBar* bar = named_child<QScrollArea>(dialog, "fields")->verticalScrollBar();
        // A positive maximum shows that the fields are taller than their area, and the bar starts
        // at the top.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        // Tabbing to the last field brings it into view.
        HotkeyEdit* last = named_child<HotkeyEdit>(dialog, "search");
        named_child<HotkeyEdit>(dialog, "toggle_visibility")->setFocus();
        // Tab from toggle_visibility reaches search, and the scroll area scrolls it into view.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), last);
        QVERIFY(bar->value() > 0);
        QVERIFY(!last->visibleRegion().isEmpty());
        // Nothing is squeezed sideways by the scroll bar.
        QVERIFY(named_child<QScrollArea>(dialog, "fields")->widget()->width() >=
                named_child<QScrollArea>(dialog, "fields")->widget()->minimumSizeHint().width());
    }
};

int main(int argc, char* argv[]) {
    // The directory must live until `main` returns, because the screen description is written
    // inside it.
    const QTemporaryDir folder;
    use_offscreen_screens(folder.filePath(QStringLiteral("screens.json")),
                          {offscreen_screen(QStringLiteral("laptop"), QRect(0, 0, 1024, 600))});
    // Qt reads QT_SCALE_FACTOR when the application starts, so it is set before QApplication is
    // created.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    TestSettingsDialogSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_dialog_small_screen.moc"
