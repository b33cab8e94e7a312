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
    // Kept in a local because create_app_icon draws a fresh substitute on each call when no icon
    // file was loaded; one result serves both the window icon and the pixmap.
    const QIcon icon = create_app_icon();
    setWindowIcon(icon);

    auto* icon_label = new QLabel(this);
    icon_label->setObjectName(QStringLiteral("iconLabel"));
    icon_label->setFixedSize(ICON_SIZE, ICON_SIZE);
    icon_label->setPixmap(icon.pixmap(ICON_SIZE, ICON_SIZE));

    auto* top_row = new QHBoxLayout;
    top_row->setSpacing(16);
    top_row->addWidget(icon_label, 0, Qt::AlignTop);
    top_row->addLayout(_text_column());
    // The stretch keeps the icon and text to the left when the dialog is wider than they need.
    top_row->addStretch();

    auto* copyright_label = new QLabel(copyright_line(), this);
    copyright_label->setObjectName(QStringLiteral("copyrightLabel"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // The Close button has the reject role, so clicking it emits rejected; Escape also rejects the
    // dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addLayout(top_row);
    layout->addWidget(copyright_label);
    layout->addWidget(buttons);
}

QLayout* AboutDialog::_text_column() {
    auto* name_label = new QLabel(QStringLiteral("%1 %2").arg(APP_NAME, app_version()), this);
    name_label->setObjectName(QStringLiteral("nameLabel"));
    QFont name_font = name_label->font();
    // Three points above the label's default size, for example 9 becomes 12, and bold.
    name_font.setPointSizeF(name_font.pointSizeF() + 3);
    name_font.setBold(true);
    name_label->setFont(name_font);

    auto* tagline_label = new QLabel(APP_TAGLINE, this);
    tagline_label->setObjectName(QStringLiteral("taglineLabel"));
    auto* author_label = new QLabel(QStringLiteral("Автор: %1").arg(APP_AUTHOR), this);
    author_label->setObjectName(QStringLiteral("authorLabel"));

    // Both values are HTML-escaped because they go into rich text, where characters such as & or <
    // would otherwise be read as markup.
    _site_label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                 .arg(APP_SITE.toHtmlEscaped(), APP_SITE_LABEL.toHtmlEscaped()),
                             this);
    _site_label->setTextFormat(Qt::RichText);
    // This handles mouse clicks on the link; Enter is handled in eventFilter.
    _site_label->setOpenExternalLinks(true);
    // Reachable with Tab and opened with Enter, like the dialog's button.
    _site_label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    _site_label->setFocusPolicy(Qt::StrongFocus);
    _site_label->setToolTip(APP_SITE);
    _site_label->setAccessibleName(QStringLiteral("Сайт программы: %1").arg(APP_SITE_LABEL));
    _site_label->setAccessibleDescription(APP_SITE);
    // Routes the label's events through this dialog's eventFilter.
    _site_label->installEventFilter(this);
    _site_label->setObjectName(QStringLiteral("siteLink"));
    // The transparent 2-pixel border reserves the space of the focus border, so gaining focus only
    // changes its colour and does not shift the text.
    _site_label->setStyleSheet(QStringLiteral(
        "QLabel#siteLink { border: 2px solid transparent; border-radius: 3px; padding: 1px; }"
        "QLabel#siteLink:focus { border-color: #111111; }"));

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(name_label);
    column->addWidget(tagline_label);
    column->addSpacing(6);
    column->addWidget(author_label);
    column->addWidget(_site_label);
    column->addStretch();
    return column;
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the site label are handled; the type check makes the cast to QKeyEvent
    // valid.
    if (watched == _site_label && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QDesktopServices::openUrl(QUrl(APP_SITE));
            // Returning true consumes the key so it goes no further, for example to the dialog's
            // own Enter handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
