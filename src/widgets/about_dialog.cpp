#include "widgets/about_dialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/app_info.h"
#include "widgets/app_icon.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("О программе"));
    const QIcon icon = create_app_icon();
    setWindowIcon(icon);

    icon_label = new QLabel(this);
    icon_label->setFixedSize(ICON_SIZE, ICON_SIZE);
    icon_label->setPixmap(icon.pixmap(ICON_SIZE, ICON_SIZE));

    auto* top_row = new QHBoxLayout;
    top_row->setSpacing(16);
    top_row->addWidget(icon_label, 0, Qt::AlignTop);
    top_row->addLayout(_text_column());
    top_row->addStretch();

    copyright_label = new QLabel(copyright_line(), this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addLayout(top_row);
    layout->addWidget(copyright_label);
    layout->addWidget(buttons);
}

QLayout* AboutDialog::_text_column() {
    name_label = new QLabel(QStringLiteral("%1 %2").arg(APP_NAME, app_version()), this);
    QFont name_font = name_label->font();
    name_font.setPointSizeF(name_font.pointSizeF() + 3);
    name_font.setBold(true);
    name_label->setFont(name_font);

    tagline_label = new QLabel(APP_TAGLINE, this);
    author_label = new QLabel(QStringLiteral("Автор: %1").arg(APP_AUTHOR), this);

    site_label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(APP_SITE.toHtmlEscaped(), APP_SITE_LABEL.toHtmlEscaped()),
                            this);
    site_label->setTextFormat(Qt::RichText);
    site_label->setOpenExternalLinks(true);
    // Reachable with Tab and opened with Enter, like the dialog's button.
    site_label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    site_label->setFocusPolicy(Qt::StrongFocus);
    site_label->setToolTip(APP_SITE);
    site_label->setAccessibleName(QStringLiteral("Сайт программы: %1").arg(APP_SITE_LABEL));
    site_label->setAccessibleDescription(APP_SITE);
    site_label->installEventFilter(this);
    site_label->setObjectName(QStringLiteral("siteLink"));
    site_label->setStyleSheet(QStringLiteral(
        "QLabel#siteLink { border: 2px solid transparent; border-radius: 3px; padding: 1px; }"
        "QLabel#siteLink:focus { border-color: #111111; }"));

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(name_label);
    column->addWidget(tagline_label);
    column->addSpacing(6);
    column->addWidget(author_label);
    column->addWidget(site_label);
    column->addStretch();
    return column;
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == site_label && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QDesktopServices::openUrl(QUrl(APP_SITE));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
