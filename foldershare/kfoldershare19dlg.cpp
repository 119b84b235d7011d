#include "foldershare/kfoldershare19dlg.h"

#include "classicshare/kfilesharingdlg.h"
#include "core/hostapphelpers.h"
#include "core/pageurls.h"
#include "core/uihelpers.h"
#include "foldershare/kfoldersharingdlg.h"
#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "share19/kshare19headwidget.h"
#include "share19/share19fonts.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/kextendbackgroundwidget.h"
#include "ui/kit/kshareshadowborder.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/klitestyle.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const int shadowWidthPx = 10;
const QSize dialogSizePx(600, 348);
const QSize folderIconSizePx(44, 44);
const QSize tipIconSizePx(32, 32);
const QSize buttonSizePx(80, 30);
const int folderNameMaxWidthPx = 450;
const QString showEventName = QStringLiteral("orvixshare_folder_comfirmshow");
const QString clickEventName = QStringLiteral("orvixshare_folder_comfirmclick");

int scaled(int value)
{
    return int(KLiteStyle::dpiScaled(value));
}

QSize scaledSize(const QSize &size)
{
    return KLiteStyle::dpiScaledSize(size);
}

struct ButtonColours
{
    const char *background[4];
    const char *text[4];
    const char *border[4];
    int borderType;
};

const ButtonColours okColours { { "#5087E5", "#7CABF2", "#3966BF", "#E5E5E5" },
    { "#FFFFFF", "#FFFFFF", "#FFFFFF", "#B2B2B2" }, { "#5087E5", "#7CABF2", "#3966BF", "#E5E5E5" },
    KEasyFlatButton::NoBorder };
const ButtonColours cancelColours { { "#FFFFFF", "#F2F2F2", "#F2F2F2", "#FFFFFF" },
    { "#666666", "#666666", "#666666", "#B2B2B2" }, { "#CCCCCC", "#B2B2B2", "#999999", "#E5E5E5" },
    KEasyFlatButton::RoundedFrame };

KEasyFlatButton *makeButton(const QString &text, const ButtonColours &colours, QWidget *parent)
{
    auto *button = new KEasyFlatButton(parent);
    button->setText(text);
    button->setFont(share19Font(14));
    button->setBorderWidth(scaled(1));
    button->setRadius(scaled(4));
    button->setFixedSize(scaledSize(buttonSizePx));
    const auto colour = [](const char *const(&four)[4], int i) { return QColor(four[i]); };
    button->setBackgroundColor(colour(colours.background, 0), colour(colours.background, 1),
        colour(colours.background, 2), colour(colours.background, 3));
    button->setTextColor(colour(colours.text, 0), colour(colours.text, 1), colour(colours.text, 2),
        colour(colours.text, 3));
    button->setBorderColor(colour(colours.border, 0), colour(colours.border, 1),
        colour(colours.border, 2), colour(colours.border, 3));
    button->setBorderType(colours.borderType);
    return button;
}

QLabel *makeTextLabel(const QString &text, int pixels, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(share19Font(pixels));
    label->setStyleSheet(style);
    return label;
}

} // namespace

KFolderShare19Dlg::KFolderShare19Dlg(QWidget *parent)
    : KShare19DragTitleDlg(parent)
    , ownerWidget(parent)
{
    shadow = new KShareShadowBorder(this, this, true, shadowWidthPx);
}

KFolderShare19Dlg::~KFolderShare19Dlg() = default;

void KFolderShare19Dlg::init(const QString &group, const QString &file, const QString &name,
    const QString &path, const QString &application, qint64 size, qint64 modifyTime,
    bool showSetting, qint64 tab)
{
    groupId = group;
    fileId = file;
    fileName = name;
    filePath = path;
    appName = application;
    app = application;
    fileSize = size;
    lastModifyTime = modifyTime;
    firstShowSetting = showSetting;
    tabId = tab;
    splitAppName();
    initUi();
}

void KFolderShare19Dlg::splitAppName()
{
    if (!app.contains(QLatin1Char(':'))) {
        entry = app;
        return;
    }
    const QStringList parts = app.split(QLatin1Char(':'));
    app = parts.at(0);
    entry = parts.at(1);
}

void KFolderShare19Dlg::setPositionOut(QPoint *point)
{
    positionOut = point;
}

void KFolderShare19Dlg::initUi()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(isVuviroHostApp(app));
    const QString title = tr("Orvix CloudDisk - Folder Sharing");
    setWindowTitle(title);
    setWindowIcon(QIcon(hux::kcmc::support(QStringLiteral("UseResourcePDFOnly"))
            ? QStringLiteral(":/icons/pdf_format.ico")
            : QStringLiteral(":/icons/orvix_logo.ico")));
    setFixedSize(scaledSize(dialogSizePx));
    shadow->setChangeZOrder(false);

    head = new KShare19HeadWidget(this);
    head->setTitle(title);
    head->setSendFileBtnVisible(false);
    connect(
        head, &KShare19HeadWidget::closeBtnClicked, this, &KFolderShare19Dlg::onCloseBtnClicked);
    connect(head, &KShare19HeadWidget::feedBackBtnClicked, this,
        &KFolderShare19Dlg::onFeedBackBtnClicked);

    auto *body = new QWidget(this);
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("background-color: #ffffff;"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(scaled(24), 0, scaled(24), scaled(24));
    bodyLayout->setSpacing(0);
    bodyLayout->addSpacing(scaled(46));
    bodyLayout->addWidget(createFolderRow(body));
    bodyLayout->addSpacing(scaled(32));
    bodyLayout->addWidget(createTipPanel(body));
    bodyLayout->addStretch();
    QHBoxLayout *buttons = createButtonsRow();
    bodyLayout->addLayout(buttons);
    bodyLayout->setAlignment(buttons, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(head, 0, Qt::AlignTop);
    layout->addWidget(body);
    // The last to take the focus keeps it: the dialog opens on Cancel.
    okButton->setFocus();
    cancelButton->setFocus();
}

QWidget *KFolderShare19Dlg::createFolderRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *icon = new QLabel(row);
    icon->setScaledContents(true);
    icon->setFixedSize(scaledSize(folderIconSizePx));
    icon->setPixmap(svgPixmap(QStringLiteral("res:/res/kshare19/svg/other/icon_folder.svg"),
        scaledSize(folderIconSizePx)));

    auto *name = makeTextLabel(QString(), 16, QStringLiteral("color:#333333;"), row);
    name->setObjectName(QStringLiteral("folderName"));
    name->setText(
        elidedTextForWidget(name, fileName, scaled(folderNameMaxWidthPx), Qt::ElideRight));
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QString date;
    const QFileInfo folder(filePath);
    if (!filePath.isEmpty() && folder.exists())
        date = KFileSharingDlg::lastModifyTimeText(folder.lastModified());
    else if (lastModifyTime > 0)
        date = KFileSharingDlg::lastModifyTimeText(
            QDateTime::fromSecsSinceEpoch(lastModifyTime).toLocalTime());
    auto *dateLabel = makeTextLabel(date, 12, QStringLiteral("color:#999999;"), row);
    dateLabel->setObjectName(QStringLiteral("folderDate"));
    dateLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(name);
    column->addWidget(dateLabel);

    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(scaled(16));
    rowLayout->addWidget(icon);
    rowLayout->addLayout(column, 1);
    return row;
}

QWidget *KFolderShare19Dlg::createTipPanel(QWidget *parent)
{
    auto *panel = new KExtendBackGroundWidget(parent);
    auto *icon = new QLabel(panel);
    icon->setScaledContents(true);
    icon->setFixedSize(scaledSize(tipIconSizePx));
    icon->setPixmap(svgPixmap(
        QStringLiteral("res:/res/kshare19/svg/32x32/share_group.svg"), scaledSize(tipIconSizePx)));
    auto *text = makeTextLabel(tr("When set to a shared folder, members with access rights can "
                                  "view and edit files together."),
        14, QStringLiteral("color:#666666;"), panel);
    text->setWordWrap(true);
    for (QWidget *widget : { static_cast<QWidget *>(icon), static_cast<QWidget *>(text) })
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(scaled(12), scaled(16), scaled(12), scaled(16));
    layout->setSpacing(scaled(14));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(text, 1, Qt::AlignVCenter);
    return panel;
}

QHBoxLayout *KFolderShare19Dlg::createButtonsRow()
{
    okButton = makeButton(tr("Ok"), okColours, this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = makeButton(tr("Cancel"), cancelColours, this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(okButton, &QAbstractButton::clicked, this, &KFolderShare19Dlg::onOkClicked);
    connect(cancelButton, &QAbstractButton::clicked, this, &KFolderShare19Dlg::onCancelClicked);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scaled(10));
    row->addStretch();
    row->addWidget(okButton, 0, Qt::AlignVCenter);
    row->addWidget(cancelButton, 0, Qt::AlignVCenter);
    return row;
}

void KFolderShare19Dlg::showEvent(QShowEvent *event)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    if (KDcInfoC *dcInfo = client->dcInfo())
        dcInfo->postGeneralEvent(showEventName,
            { { QStringLiteral("_user_type"), client->userType() } }, 0, 0, true, true);
    KShare19DragTitleDlg::showEvent(event);
}

void KFolderShare19Dlg::sendClickEvent(const QString &target)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    if (KDcInfoC *dcInfo = client->dcInfo())
        dcInfo->postGeneralEvent(clickEventName,
            { { QStringLiteral("_user_type"), client->userType() },
                { QStringLiteral("target"), target } },
            0, 0, true, true);
}

void KFolderShare19Dlg::onOkClicked()
{
    sendClickEvent(QStringLiteral("share_btn"));
    const QPoint position = geometry().topLeft();
    if (!isVuviroHostApp(app)) {
        auto *sharing = new KFolderSharingDlg(ownerWidget);
        sharing->init(groupId, fileId, fileName, filePath, appName, fileSize, lastModifyTime,
            firstShowSetting, tabId, QString());
        sharing->setShowPosition(position);
        sharing->setInfocFlag(false);
        sharing->show();
        raiseWindow(sharing);
    } else if (positionOut) {
        *positionOut = position;
    }
    accept();
}

void KFolderShare19Dlg::onCancelClicked()
{
    sendClickEvent(QStringLiteral("cancel_btn"));
    close();
}

void KFolderShare19Dlg::onCloseBtnClicked()
{
    sendClickEvent(QStringLiteral("close_btn"));
    close();
}

void KFolderShare19Dlg::onFeedBackBtnClicked()
{
    sendClickEvent(QStringLiteral("feedback_btn"));
    openFeedbackPage(QStringLiteral("marlo_%1").arg(entry));
}
