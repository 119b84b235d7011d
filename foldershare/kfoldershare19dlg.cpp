/*
 * Builds a frameless window that asks for a confirmation and, on OK, either opens
 * KFolderSharingDlg at the same spot or hands that spot to the caller. init has to run before the
 * window is shown: it stores the folder's data, splits the application name and only then builds
 * the widgets, since modality and label texts depend on those values. The button slots post their
 * click event first and then act on the window. The choice made on OK rests on the same host test
 * that decides about modality.
 */
#include "foldershare/kfoldershare19dlg.h"

#include "classicshare/kfilesharingdlg.h"
#include "core/hostapphelpers.h"
#include "core/pageurls.h"
#include "core/uihelpers.h"
#include "foldershare/kfoldersharingdlg.h"
#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "share19/kshare19headwidget.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/kextendbackgroundwidget.h"
#include "ui/kit/kitfigures.h"
#include "ui/kit/kshareshadowborder.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/klitestyle.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const int nameMaxWidthPx = 450;
const QString showEventName = QStringLiteral("orvixshare_folder_comfirmshow");
const QString clickEventName = QStringLiteral("orvixshare_folder_comfirmclick");

int scaled(int length)
{
    return KLiteStyle::dpiScaled(length);
}

// Sized in pixels through the same scaling as the widgets, so text and layout grow together.
QFont pixelFont(int pixels)
{
    QFont font;
    font.setPixelSize(scaled(pixels));
    return font;
}

QLabel *iconLabel(QWidget *parent, const QString &file, int side)
{
    auto *label = new QLabel(parent);
    label->setScaledContents(true);
    label->setFixedSize(scaled(side), scaled(side));
    // The size is fixed before the picture is made, because svgPixmap is given label->size(). In
    // the other order it would get the default size of a widget not yet laid out.
    label->setPixmap(svgPixmap(file, label->size()));
    return label;
}

void postEvent(const QString &name, const QString &target)
{
    KDcInfoC *dcInfo = KNuboIpcClient::instance()->dcInfo();
    // Without the sender object the event is dropped, and the dialog works on as usual.
    if (!dcInfo)
        return;
    QHash<QString, QString> fields { { QStringLiteral("_user_type"),
        KNuboIpcClient::instance()->userType() } };
    // The show event has no target, so the field is left out and not sent empty.
    if (!target.isEmpty())
        fields.insert(QStringLiteral("target"), target);
    dcInfo->postGeneralEvent(name, fields, 0, 0, 1, true);
}

} // namespace

// The parent is also kept in ownerWidget because onOkClicked needs it for the next dialog. As a
// child of this window, that dialog would be destroyed along with it.
KFolderShare19Dlg::KFolderShare19Dlg(QWidget *parent)
    : KShare19DragTitleDlg(parent)
    , ownerWidget(parent)
{
    // Made here and not in initUi, which uses the pointer without a check.
    shadow = new KShareShadowBorder(this, this, true, KitFigures::shadowWidthPx);
}

KFolderShare19Dlg::~KFolderShare19Dlg() = default;

void KFolderShare19Dlg::init(const QString &newGroupId, const QString &newFileId,
    const QString &newFileName, const QString &newFilePath, const QString &newAppName,
    qint64 newFileSize, qint64 newLastModifyTime, bool newFirstShowSetting, qint64 newTabId)
{
    groupId = newGroupId;
    fileId = newFileId;
    fileName = newFileName;
    filePath = newFilePath;
    appName = newAppName;
    // app starts as the full name and is cut by splitAppName, while appName stays whole for the
    // dialog that follows.
    app = newAppName;
    fileSize = newFileSize;
    lastModifyTime = newLastModifyTime;
    firstShowSetting = newFirstShowSetting;
    tabId = newTabId;
    splitAppName();
    // Adds child widgets and the window's layout, so init is meant for one call per dialog.
    initUi();
}

void KFolderShare19Dlg::setPositionOut(QPoint *point)
{
    // A pointer carries the result because of WA_DeleteOnClose: once exec has returned the dialog
    // is gone and could not be asked for its position. Null is accepted and means that nothing is
    // reported.
    positionOut = point;
}

void KFolderShare19Dlg::splitAppName()
{
    // "abc:pane" gives app "abc" and entry "pane", while plain "abc" gives "abc" for both. "abc:"
    // leaves entry empty, since split keeps empty parts and index 1 therefore exists whenever
    // there is a colon. Parts after a second colon are not used.
    if (!app.contains(QLatin1Char(':'))) {
        entry = app;
        return;
    }
    const QStringList parts = app.split(QLatin1Char(':'));
    app = parts.at(0);
    entry = parts.at(1);
}

void KFolderShare19Dlg::initUi()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Closing deletes the object, so it has to be created with new, not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    // Must come before the window is shown to take effect. onOkClicked repeats this test, and the
    // two have to stay in step: the modal opener is the one that receives the position.
    setModal(isVuviroHostApp(app));
    setWindowTitle(tr("Orvix CloudDisk - Folder Sharing"));
    setWindowIcon(QIcon(hux::kcmc::support(QStringLiteral("UseResourcePDFOnly"))
            ? QStringLiteral(":/icons/pdf_format.ico")
            : QStringLiteral(":/icons/orvix_logo.ico")));
    setFixedSize(scaled(600), scaled(348));
    shadow->setChangeZOrder(false);

    head = new KShare19HeadWidget(this);
    head->setTitle(tr("Orvix CloudDisk - Folder Sharing"));
    head->setSendFileBtnVisible(false);
    connect(
        head, &KShare19HeadWidget::closeBtnClicked, this, &KFolderShare19Dlg::onCloseBtnClicked);
    connect(head, &KShare19HeadWidget::feedBackBtnClicked, this,
        &KFolderShare19Dlg::onFeedBackBtnClicked);

    auto *body = new QWidget(this);
    body->setAttribute(Qt::WA_StyledBackground);
    // Named, so the white stays on the body and does not cover the tip panel's labels.
    body->setObjectName(QStringLiteral("folderShareBody"));
    body->setStyleSheet(QStringLiteral("#folderShareBody { background-color: %1; }")
                            .arg(QLatin1String(KitFigures::paperWhite)));

    // The folder row: icon, then name over date.
    auto *folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->setSpacing(scaled(16));
    folderRow->addWidget(
        iconLabel(body, QStringLiteral("res:/res/kshare19/svg/other/icon_folder.svg"), 44));
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    nameText = new QLabel(body);
    nameText->setFont(pixelFont(16));
    nameText->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::bodyInk)));
    // The label gets its font before it is passed on for eliding, so that a cut measured with that
    // font fits what is drawn. fileName itself stays whole for the next dialog.
    nameText->setText(elidedTextForWidget(nameText, fileName, nameMaxWidthPx, Qt::ElideRight));
    dateText = new QLabel(body);
    dateText->setFont(pixelFont(12));
    dateText->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::hintGrey)));
    // A path that exists on disk supplies the date. Otherwise lastModifyTime is used, counted in
    // seconds since 1970, so 86400 means 2 January 1970 in UTC. With neither, the date label stays
    // empty.
    const QFileInfo local(filePath);
    if (!filePath.isEmpty() && local.exists())
        dateText->setText(KFileSharingDlg::lastModifyTimeText(local.lastModified()));
    else if (lastModifyTime > 0)
        dateText->setText(
            KFileSharingDlg::lastModifyTimeText(QDateTime::fromSecsSinceEpoch(lastModifyTime)));
    texts->addWidget(nameText, 0, Qt::AlignTop);
    texts->addWidget(dateText, 0, Qt::AlignBottom);
    folderRow->addLayout(texts);

    // The tip panel.
    auto *tip = new KExtendBackGroundWidget(body);
    auto *tipLayout = new QHBoxLayout(tip);
    tipLayout->setContentsMargins(scaled(12), scaled(16), scaled(12), scaled(16));
    tipLayout->setSpacing(scaled(14));
    QLabel *tipIcon
        = iconLabel(tip, QStringLiteral("res:/res/kshare19/svg/32x32/share_group.svg"), 32);
    auto *tipText = new QLabel(tr("When set to a shared folder, members with access rights can "
                                  "view and edit files together."),
        tip);
    tipText->setWordWrap(true);
    tipText->setFont(pixelFont(14));
    tipText->setStyleSheet(
        QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::secondaryInk)));
    for (QLabel *label : { tipIcon, tipText }) {
        // Mouse events over the icon or the text go through to the tip panel beneath them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        tipLayout->addWidget(label, 0, Qt::AlignVCenter);
    }

    // The buttons row.
    auto makeButton = [body](const QString &text) {
        auto *button = new KEasyFlatButton(body);
        button->setText(text);
        button->setFont(pixelFont(14));
        button->setBorderWidth(1);
        button->setRadius(4);
        button->setFixedSize(scaled(80), scaled(30));
        return button;
    };
    okBtn = makeButton(tr("Ok"));
    okBtn->setObjectName(QStringLiteral("okButton"));
    okBtn->setPrimaryLook();
    cancelBtn = makeButton(tr("Cancel"));
    cancelBtn->setObjectName(QStringLiteral("cancelButton"));
    cancelBtn->setBackgroundColor(QColor(KitFigures::paperWhite), QColor("#F2F2F2"),
        QColor("#F2F2F2"), QColor(KitFigures::paperWhite));
    cancelBtn->setTextColor(QColor(KitFigures::secondaryInk), QColor(KitFigures::secondaryInk),
        QColor(KitFigures::secondaryInk), QColor(KitFigures::disabledInk));
    cancelBtn->setBorderColor(QColor(KitFigures::borderGrey), QColor(KitFigures::disabledInk),
        QColor(KitFigures::hintGrey), QColor(KitFigures::disabledGrey));
    cancelBtn->setBorderType(KEasyFlatButton::RoundedFrame);
    connect(okBtn, &QAbstractButton::clicked, this, &KFolderShare19Dlg::onOkClicked);
    connect(cancelBtn, &QAbstractButton::clicked, this, &KFolderShare19Dlg::onCancelClicked);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(scaled(10));
    buttons->addStretch();
    buttons->addWidget(okBtn, 0, Qt::AlignVCenter);
    buttons->addWidget(cancelBtn, 0, Qt::AlignVCenter);
    // OK takes the focus first and Cancel after it: the dialog opens with the focus on Cancel.
    okBtn->setFocus();
    cancelBtn->setFocus();

    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(scaled(24), 0, scaled(24), scaled(24));
    bodyLayout->setSpacing(0);
    bodyLayout->addSpacing(scaled(46));
    bodyLayout->addLayout(folderRow);
    bodyLayout->addSpacing(scaled(32));
    bodyLayout->addWidget(tip);
    // Takes the height that the fixed window leaves over, so a tip text wrapping to more lines
    // uses up slack here while the buttons stay at the bottom margin.
    bodyLayout->addStretch();
    bodyLayout->addLayout(buttons);
    bodyLayout->setAlignment(buttons, Qt::AlignBottom);

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(head, 0, Qt::AlignTop);
    windowLayout->addWidget(body);
}

void KFolderShare19Dlg::showEvent(QShowEvent *event)
{
    // Qt can also send a show event when a minimised window is restored, so these events may
    // outnumber the openings.
    postEvent(showEventName, QString());
    KShare19DragTitleDlg::showEvent(event);
}

void KFolderShare19Dlg::sendClick(const QString &target)
{
    postEvent(clickEventName, target);
}

void KFolderShare19Dlg::onCloseBtnClicked()
{
    sendClick(QStringLiteral("close_btn"));
    // On a visible QDialog close leads to reject, so a modal opener sees Rejected here and on
    // Cancel, and Accepted only after OK.
    close();
}

void KFolderShare19Dlg::onFeedBackBtnClicked()
{
    sendClick(QStringLiteral("feedback_btn"));
    // For "abc:pane" the text is "marlo_pane"; without a colon, entry is the whole application
    // name.
    feedbackUrl(QStringLiteral("marlo_%1").arg(entry));
}

void KFolderShare19Dlg::onOkClicked()
{
    sendClick(QStringLiteral("share_btn"));
    // Read while this window is still in place. It has no frame, so the corner of its geometry is
    // also the corner the user sees.
    const QPoint pos = geometry().topLeft();
    if (!isVuviroHostApp(app)) {
        auto *sharing = new KFolderSharingDlg(ownerWidget);
        // The full appName is passed on, including the part after the colon, not the shortened
        // app.
        sharing->init(groupId, fileId, fileName, filePath, appName, fileSize, lastModifyTime,
            firstShowSetting, tabId, QString());
        sharing->setShowPosition(pos);
        sharing->setInfocFlag(false);
        // It lives on its own and goes with its own close.
        connect(sharing, &KFolderSharingDlg::sigCloseShareDialog, sharing, &QObject::deleteLater);
        // show returns at once, unlike exec, so this slot goes on to accept and the confirmation
        // disappears as the new dialog comes up.
        sharing->show();
        raiseWindow(sharing);
    } else if (positionOut) {
        *positionOut = pos;
    }
    // Reached on every path, also for an office application without a position pointer: the dialog
    // then ends as accepted and reports no position.
    accept();
}

void KFolderShare19Dlg::onCancelClicked()
{
    sendClick(QStringLiteral("cancel_btn"));
    close();
}
