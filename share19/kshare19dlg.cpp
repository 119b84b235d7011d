/*
 * Drives the share window of one document: it shows either the choices for making a link or the
 * page of an existing link, and hands the real work to a KShare19Logic object. init() stores the
 * file's data, creates the logic and builds the widgets; the first show event then enters the
 * start state. From there switchShareState() is the hub, reached from the logic's signals, the
 * buttons and the contact pickers. Pages are filled from the logic's link record, which is read
 * afresh on each use. Menu choices go to the logic and reach the buttons when the created page is
 * filled again.
 */
#include "share19/kshare19dlg.h"

#include "core/hostapphelpers.h"
#include "core/pageurls.h"
#include "core/uihelpers.h"
#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kuseravatarmgr.h"
#include "share19/kaddcontactsdlg.h"
#include "share19/kcontactitemwidget.h"
#include "share19/kcontactlistwidget.h"
#include "share19/kpermissionitemwidget.h"
#include "share19/kshare19fileinfowidget.h"
#include "share19/kshare19frienddlg.h"
#include "share19/kshare19headwidget.h"
#include "share19/kshare19loading.h"
#include "share19/kshare19logic.h"
#include "share19/kshare19tipwidget.h"
#include "share19/share19fonts.h"
#include "ui/kit/kactionwidget.h"
#include "ui/kit/kcheckactionwidget.h"
#include "ui/kit/keasyflatbutton.h"
#include "ui/kit/kfitclicklistwidget.h"
#include "ui/kit/kitfigures.h"
#include "ui/kit/kprocessline.h"
#include "ui/kit/kshareloadingwidget.h"
#include "ui/kit/ksharemenu.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kliteshadowborder.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/zeqlitesupport.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Sizes in this file are design pixels and pass through KLiteStyle::dpiScaled() before they reach
// a widget. setFixedDialogSize() does that scaling itself, so this width is handed to it unscaled.
const int dialogWidthPx = 460;
const int sendToDeviceCapability = 256;
const int permissionRowHeightPx = 64;

// Share types of the record.
const int anyoneViewType = 1, anyoneEditType = 2, membersType = 3, companyViewType = 4,
          companyEditType = 5;

// Builds the resource path from the bare file name, so callers pass neither folder nor extension:
// "down" becomes res:/res/kshare19/svg/16x16/down.svg.
QString icon16(const char *name)
{
    return QStringLiteral("res:/res/kshare19/svg/16x16/%1.svg").arg(QLatin1String(name));
}

bool intranetVersion()
{
    return hux::kcmc::support(QStringLiteral("IntranetVersion"));
}

bool sendToDeviceSupported()
{
    // The static makes the capability query run once per process; a change in support after the
    // first call is not noticed until a restart.
    static const bool supported = zeqlite::isSupported(sendToDeviceCapability);
    return supported;
}

// The kit's flat button with the dialog's colours: normal, hover, pressed, disabled.
KEasyFlatButton *flatButton(QWidget *parent, const QString &text, int fontPx,
    const QStringList &background, const QStringList &textColors)
{
    auto *button = new KEasyFlatButton(parent);
    button->setText(text);
    button->setFont(share19Font(fontPx));
    // A list may be shorter than the four states or hold empty entries; those states get an
    // invalid QColor instead of an out-of-range read. settingButton() relies on this: it gives
    // three backgrounds, so index 3, the disabled one, yields QColor().
    const auto colour = [](const QStringList &list, int i) {
        return i < list.size() && !list.at(i).isEmpty() ? QColor(list.at(i)) : QColor();
    };
    button->setBackgroundColor(
        colour(background, 0), colour(background, 1), colour(background, 2), colour(background, 3));
    button->setTextColor(
        colour(textColors, 0), colour(textColors, 1), colour(textColors, 2), colour(textColors, 3));
    return button;
}

KEasyFlatButton *blueButton(QWidget *parent, const QString &text)
{
    const QStringList background { "#417FF9", "#608DFA", "#1F72F1", "#E8EDF5" };
    KEasyFlatButton *button = flatButton(parent, text, 14, background,
        { KitFigures::paperWhite, KitFigures::paperWhite, KitFigures::paperWhite,
            KitFigures::disabledInk });
    button->setBorderType(KEasyFlatButton::NoBorder);
    // The border takes the same four colours as the background, so the frame stays
    // indistinguishable from the fill in each button state.
    button->setBorderColor(QColor(background.at(0)), QColor(background.at(1)),
        QColor(background.at(2)), QColor(background.at(3)));
    button->setRadius(KLiteStyle::dpiScaled(4));
    button->setBorderWidth(1);
    return button;
}

// The size is the least the button takes: it grows to its text, never shorter or lower.
void growsFromSize(QWidget *button, const QSize &size)
{
    // Minimum and maximum height are equal, which pins the height, while the width has a minimum
    // alone. A longer translation of the caption therefore widens the button instead of being cut
    // off.
    button->setMinimumSize(size);
    button->setMaximumHeight(size.height());
}

KEasyFlatButton *settingButton(QWidget *parent)
{
    KEasyFlatButton *button = flatButton(parent, QString(), 12,
        { KitFigures::paperWhite, KitFigures::trackGrey, KitFigures::trackGrey },
        { KitFigures::titleInk, "#222222", "#222222", KitFigures::hintGrey });
    button->setFixedHeight(KLiteStyle::dpiScaled(22));
    button->setBorderType(KEasyFlatButton::NoBorder);
    button->setRadius(KLiteStyle::dpiScaled(4));
    button->setBorderWidth(1);
    return button;
}

} // namespace

// Sets up what does not depend on the document; the widgets come later, in initUi(). The dialog
// must be given its file through init() before it is shown, because the first show event starts
// the flow and later ones do not start it again.
KShare19Dlg::KShare19Dlg(QWidget *parent)
    : KShare19DragTitleDlg(parent)
{
    setObjectName(QStringLiteral("KShare19Dlg"));
    shadowBorder
        = new KLiteShadowBorder(this, this, true, KLiteStyle::dpiScaled(KitFigures::shadowWidthPx));
    style = new KLiteStyle;
    // Single shot, since the timer measures how long one tip stays in place. A repeating timer
    // would start the slide back again and again.
    tipTimer.setSingleShot(true);
    connect(&tipTimer, &QTimer::timeout, this, &KShare19Dlg::onTipsShowUiDelayTimeout);
    loadDebugConsole(this);
    // The event object is known here as a plain QObject, hence the string-based connect: signal
    // and slot names are matched at run time, and a renamed slot would fail with a warning instead
    // of a compile error.
    if (QObject *events = KNuboIpcClient::instance()->ipcEventObject())
        connect(events, SIGNAL(LoginStatusChange()), this, SLOT(onNuboIpcLoginStatusChange()));
    // The keys are the period ids used by linkExpiresId() and setLinkPeriod(), and id minus one
    // indexes the names in selectExpires(). onExpiresDateClicked() finds the id back by comparing
    // the caption, so the seven translated texts have to differ from each other.
    expiresTexts = { { 1, tr("1hour expires") }, { 2, tr("6hour expires") },
        { 3, tr("1day expires") }, { 4, tr("3day expires") }, { 5, tr("7day expires") },
        { 6, tr("30day expires") }, { 7, tr("Never expires") } };
}

KShare19Dlg::~KShare19Dlg()
{
    // An office host's pickers are children, deleted after this body: none of their signals
    // may reach the dialog then.
    if (addContactsDlg)
        disconnect(addContactsDlg, nullptr, this, nullptr);
    if (friendDlg)
        disconnect(friendDlg, nullptr, this, nullptr);
    // The style is owned by the dialog and was lent to the border in initUi(). It is taken back
    // before the delete so that the border does not keep a pointer to a destroyed style.
    shadowBorder->setStyle(nullptr);
    delete style;
    // Outside an office host the pickers are created without a parent, so destroying the dialog
    // does not remove them from the screen. They are closed here, after their connections to the
    // dialog were cut above.
    if (addContactsDlg)
        addContactsDlg->close();
    if (friendDlg)
        friendDlg->close();
}

// Stores the document's data and then builds the whole dialog. It is meant to run once per dialog:
// a second call would create another logic object and another set of widgets on top of the first.
// No link request is made from here; that waits for the first show event.
void KShare19Dlg::init(const QString &fileId, const QString &fileName, const QString &filePath,
    const QString &appName, qint64 fileSize, qint64 lastModifyTime, qint64 tabId)
{
    this->fileId = fileId;
    this->fileName = fileName;
    this->filePath = filePath;
    this->appName = appName;
    this->fileSize = fileSize;
    this->lastModifyTime = lastModifyTime;
    this->tabId = tabId;
    initDialog();
}

// The logic is created from the raw values given to init(), so those fields must be filled first.
// The five connections are its whole way back into the dialog: states, tips, errors, the wish to
// close and upload progress.
void KShare19Dlg::createLogic()
{
    shareLogic = new KShare19Logic(
        this, fileId, fileName, filePath, appName, fileSize, lastModifyTime, tabId);
    connect(shareLogic, &KShare19Logic::uiShowShareState, this, &KShare19Dlg::onUiShowShareState);
    connect(shareLogic, &KShare19Logic::uiShowTips, this, &KShare19Dlg::onUiShowTips);
    connect(shareLogic, &KShare19Logic::uiShowError, this, &KShare19Dlg::onUiShowError);
    connect(shareLogic, &KShare19Logic::uiCloseDlg, this, &KShare19Dlg::onUiCloseDlg);
    connect(shareLogic, &KShare19Logic::uiUpdateProgress, this, &KShare19Dlg::onUiUpdateProgress);
}

// The order matters. The logic is created from the values of init(), then its settled values
// replace them, and initUi() comes last because it already reads them: the host decides modality,
// the file name decides the icon, the title and which permission rows exist.
void KShare19Dlg::initDialog()
{
    createLogic();
    // One rule settles the name, the entry and a never-saved document's extension: the logic's.
    appName = shareLogic->applicationName();
    entry = shareLogic->entryName();
    fileName = shareLogic->documentName();
    filePath = shareLogic->documentPath();
    isCloud = shareLogic->cloudDocument();
    localFileMissing = shareLogic->localFileIsMissing();
    initUi();
}

// Decides how the pickers are attached. In an office host they are children of this dialog and the
// dialog turns transparent behind them; otherwise they are independent windows and the dialog is
// hidden.
bool KShare19Dlg::isOfficeHost() const
{
    return isVuviroHostApp(appName);
}

// ---- building ----

void KShare19Dlg::initUi()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Closing destroys the dialog, so whoever created it must not use a plain pointer to it after
    // sigCloseShareDialog and the close that follows.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(isOfficeHost());
    setWindowIcon(QIcon(hux::kcmc::support(QStringLiteral("UseResourcePDFOnly"))
            ? QStringLiteral(":/icons/pdf_format.ico")
            : QStringLiteral(":/icons/orvix_logo.ico")));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#KShare19Dlg {background-color: %1;}")
                      .arg(QLatin1String(KitFigures::paperWhite)));
    // The border was created in the constructor but receives its style here. Ownership stays with
    // the dialog, which deletes the style in its destructor.
    shadowBorder->setStyle(style);

    headWidget = new KShare19HeadWidget(this);
    headWidget->setSendFileBtnVisible(sendToDeviceSupported());
    connect(
        headWidget, &KShare19HeadWidget::closeBtnClicked, this, &KShare19Dlg::onCloseBtnClicked);
    connect(headWidget, &KShare19HeadWidget::backBtnClicked, this, &KShare19Dlg::onBackBtnClicked);
    connect(headWidget, &KShare19HeadWidget::feedBackBtnClicked, this,
        &KShare19Dlg::onFeedBackBtnClicked);
    connect(headWidget, &KShare19HeadWidget::sendFileBtnClicked, this,
        &KShare19Dlg::onSendFileBtnClicked);

    tipWidget = new KShare19TipWidget(this);
    tipWidget->move(KLiteStyle::dpiScaled(QPoint(8, 8)));

    pageStack = new QStackedWidget(this);
    // Building the main page also creates fileInfo, spinnerBox, createShareButton and the
    // permission and created pages. setBusy() and showQrCodePanel() use those without checking, so
    // neither may be called before this line.
    mainPage = initMainPage();
    pageStack->addWidget(mainPage);
    pageStack->addWidget(new KShareLoadingWidget(pageStack));
    pageStack->setCurrentWidget(mainPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headWidget, 0, Qt::AlignTop);
    layout->addWidget(pageStack, 1);

    const QString title = isDocumentSuffix(fileSuffix(fileName)) ? tr("Orvix document sharing")
                                                                 : tr("Orvix file sharing");
    headWidget->setTitle(title);
    setWindowTitle(title);

    // The QR panel is a direct child of the dialog and belongs to no layout, because it floats
    // over the right side of the page. showQrCodePanel() positions it and makes room for it.
    qrPanel = new QWidget(this);
    qrLabel = new QLabel(qrPanel);
    qrLabel->setObjectName(QStringLiteral("qrCodeLabel"));
    qrLabel->setFixedSize(KLiteStyle::dpiScaled(QSize(96, 96)));
    qrLabel->setScaledContents(true);
    auto *caption = new QLabel(tr("Use WeChat scan"), qrPanel);
    caption->setFont(share19Font(12));
    caption->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::captionGrey)));
    auto *qrLayout = new QVBoxLayout(qrPanel);
    qrLayout->setContentsMargins(0, 0, 0, 0);
    qrLayout->setSpacing(KLiteStyle::dpiScaled(8));
    qrLayout->addWidget(qrLabel);
    qrLayout->addWidget(caption, 0, Qt::AlignHCenter);
    qrPanel->adjustSize();
    qrPanel->hide();

    // The first call creates the busy mask and leaves it hidden. It has to come before the
    // stacking below, which raises busyMask.
    setBusy(false, true);
    // Top to bottom: head, busy mask, tip, QR panel, pages.
    pageStack->lower();
    qrPanel->raise();
    tipWidget->raise();
    busyMask->raise();
    headWidget->raise();

    fileInfo->statusLabel->setText(tr("Page is loading"));
    // Which of the two pages applies is not known until the logic has answered, so both start
    // hidden and the small window shows just the file row with the loading text.
    permissionPage->hide();
    createdPage->hide();
    setFixedDialogSize(dialogWidthPx, 256);
}

// Builds the file row and, beneath it, the two alternative pages. Adding them to this page's
// layout makes them its children; the states later show one and hide the other, so both can share
// the same column.
QWidget *KShare19Dlg::initMainPage()
{
    auto *page = new QWidget(pageStack);
    fileInfo = new KShare19FileInfoWidget(page);
    QPixmap icon = fileTypeIcon(QFileInfo(fileName)).pixmap(KLiteStyle::dpiScaled(QSize(48, 48)));
    // Falls back to the shell's icon when the type icon has no pixmap. That one is scaled to fit
    // 48 by 48 with its proportions kept, so it may come out smaller in one direction.
    if (icon.isNull()) {
        icon = shellIconForExtension(filePath).scaled(
            KLiteStyle::dpiScaled(QSize(48, 48)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The pixmap is kept besides being shown, because onShowFriendPage() encodes it as PNG for the
    // picker's header.
    fileInfo->iconPixmap = icon;
    fileInfo->iconLabel->setPixmap(icon);
    // The last extension is dropped and the rest is cut at 198 design pixels: "plan.v2.docx" shows
    // as "plan.v2". The width limit keeps the name clear of the QR code on the right.
    fileInfo->nameLabel->setText(elidedTextForWidget(fileInfo->nameLabel,
        QFileInfo(fileName).completeBaseName(), KLiteStyle::dpiScaled(198), Qt::ElideRight));
    connect(fileInfo, &KShare19FileInfoWidget::linkActivated, this,
        &KShare19Dlg::onFileInfoLinkActivated);

    permissionPage = initPermissionPage();
    createdPage = initCreatedPage();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(0, 0, 0, 24)));
    layout->setSpacing(0);
    layout->addSpacing(KLiteStyle::dpiScaled(26));
    layout->addWidget(fileInfo);
    layout->addSpacing(KLiteStyle::dpiScaled(26));
    layout->addWidget(permissionPage);
    layout->addWidget(createdPage, 1);
    return page;
}

// Builds the page for a document without a link: the permission rows and the create and cancel
// buttons. The rows that exist depend on the file and the installation, so viewRow, editRow and
// friendRow identify a choice by widget, not by row number.
QWidget *KShare19Dlg::initPermissionPage()
{
    auto *page = new QWidget(mainPage);
    auto *title = new QLabel(tr("Share Permission"), page);
    title->setFont(share19Font(12));
    title->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::captionGrey)));

    permissionList = new KFitClickListWidget(page);
    permissionList->setObjectName(QStringLiteral("permissionList"));
    permissionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    permissionList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    permissionList->setFrameShape(QFrame::NoFrame);
    permissionList->setFocusPolicy(Qt::NoFocus);
    permissionList->setSpacing(KLiteStyle::dpiScaled(5));
    const int radius = KLiteStyle::dpiScaled(4);
    // Each arg() call replaces the lowest numbered marker still present, so the three radii fill
    // %1 to %3 and the colour fills %4, although %4 stands first in the text. The order of the
    // calls must follow the numbers.
    permissionList->setStyleSheet(QStringLiteral(
        "QListWidget::Item { background:%4; }QListWidget::Item:hover { "
        "background:rgba(236,241,252,60%); border-style:solid; "
        "border-radius:%1px;}QListWidget::item:selected { "
        "background:rgba(236,241,252,100%); border-style:solid; "
        "border-radius:%2px;}QListWidget::item:selected:!active { "
        "background:rgba(236,241,252,100%); border-style:solid; border-radius:%3px;}")
                                      .arg(radius)
                                      .arg(radius)
                                      .arg(radius)
                                      .arg(QLatin1String(KitFigures::paperWhite)));
    const bool processon = isProcessonFile(QFileInfo(fileName));
    // The row widget is laid over a list item that carries no text of its own. The item therefore
    // needs an explicit size hint, and the returned widget is what startShare() later compares
    // with itemWidget() to learn the choice.
    const auto addRow = [this](const char *icon, const QString &title, const QString &text) {
        auto *row = new KPermissionItemWidget(permissionList,
            QStringLiteral("res:/res/kshare19/svg/32x32/%1.svg").arg(QLatin1String(icon)), title,
            text);
        auto *item = new QListWidgetItem(permissionList);
        item->setSizeHint(QSize(
            permissionList->sizeHint().width(), KLiteStyle::dpiScaled(permissionRowHeightPx)));
        permissionList->setItemWidget(item, row);
        return row;
    };
    viewRow
        = addRow("view_hover", tr("View only"), tr("Receive a shared friend to view the document"));
    // For a Processon file the view row is the sole choice; an intranet installation has view and
    // edit but no friend row. The rows left out are not added to the list at all, so no item can
    // lead to them.
    if (!processon) {
        editRow = addRow(
            "eidt_hover", tr("Editable"), tr("Receive a shared friend to edit the document"));
    }
    if (!processon && !intranetVersion()) {
        friendRow = addRow("friend_hover", tr("Select friend"),
            tr("The specified friend can view or edit the document"));
    }
    permissionList->setCurrentRow(0);
    // Both scroll bars are off, so the height has to hold the rows completely. Each row counts 64
    // plus the spacing of 5 above and below: three rows at scale 1 give 3 * (64 + 10) = 222
    // pixels. A changed spacing must be changed here as well.
    permissionList->setFixedHeight(permissionList->count()
        * (KLiteStyle::dpiScaled(permissionRowHeightPx) + 2 * KLiteStyle::dpiScaled(5)));
    connect(
        permissionList, &QListWidget::itemClicked, this, &KShare19Dlg::onPermissionFastItemClicked);
    connect(permissionList, &KFitClickListWidget::sigListItemDoubleClick, this,
        &KShare19Dlg::onPermissionItemDoubleClicked);
    connect(permissionList, &QListWidget::itemSelectionChanged, this,
        &KShare19Dlg::onPermissionItemSelectionChanged);
    // Row 0 was selected before the signal was connected, so the handler is called once by hand
    // for that first selection.
    onPermissionItemSelectionChanged();

    spinnerBox = new KShare19Loading(page);
    spinnerBox->setFixedSize(KLiteStyle::dpiScaled(QSize(96, 40)));
    // The spinner sits in the same button row as the create button and takes its place while
    // setBusy() runs without a progress line.
    spinnerBox->hide();
    createShareButton = blueButton(page, tr("Create share"));
    createShareButton->setObjectName(QStringLiteral("createShareButton"));
    growsFromSize(createShareButton, KLiteStyle::dpiScaled(QSize(80, 30)));
    cancelShareButton = flatButton(page, tr("Cancel share"), 14,
        { KitFigures::paperWhite, "#F1F3F5", KitFigures::captionGrey, KitFigures::paperWhite },
        { KitFigures::secondaryInk, KitFigures::secondaryInk, KitFigures::secondaryInk,
            KitFigures::disabledInk });
    cancelShareButton->setObjectName(QStringLiteral("cancelShareButton"));
    growsFromSize(cancelShareButton, KLiteStyle::dpiScaled(QSize(60, 30)));
    cancelShareButton->setBorderType(KEasyFlatButton::RoundedFrame);
    cancelShareButton->setBorderColor(QColor(QStringLiteral("#BBC1CB")),
        QColor(QStringLiteral("#BBC1CB")), QColor(QStringLiteral("#BBC1CB")),
        QColor(QStringLiteral("#DFE4EC")));
    cancelShareButton->setRadius(KLiteStyle::dpiScaled(4));
    cancelShareButton->setBorderWidth(1);
    connect(
        createShareButton, &QAbstractButton::clicked, this, &KShare19Dlg::onCreateShareBtnClicked);
    connect(
        cancelShareButton, &QAbstractButton::clicked, this, &KShare19Dlg::onCancelShareBtnClicked);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 0)));
    titleRow->addWidget(title);
    auto *listRow = new QHBoxLayout;
    listRow->setContentsMargins(KLiteStyle::dpiScaled(QMargins(19, 0, 19, 0)));
    listRow->addWidget(permissionList);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 10)));
    buttons->setSpacing(KLiteStyle::dpiScaled(10));
    buttons->addStretch(1);
    buttons->addWidget(spinnerBox, 0, Qt::AlignRight | Qt::AlignVCenter);
    buttons->addWidget(createShareButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    buttons->addWidget(cancelShareButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(titleRow);
    layout->addSpacing(KLiteStyle::dpiScaled(12));
    layout->addLayout(listRow);
    layout->addSpacing(KLiteStyle::dpiScaled(22));
    layout->addLayout(buttons);
    layout->setAlignment(buttons, Qt::AlignBottom);
    return page;
}

// Builds the page for an existing link: the settings buttons, the member area and the link bar.
// Everything is created once with neutral content; showCreatedPage() decides per record which
// parts are visible and what they say.
QWidget *KShare19Dlg::initCreatedPage()
{
    auto *page = new QWidget(mainPage);
    settingsBar = new QWidget(page);
    rangeButton = settingButton(settingsBar);
    rangeButton->setObjectName(QStringLiteral("rangeButton"));
    permissionButton = settingButton(settingsBar);
    permissionButton->setObjectName(QStringLiteral("permissionButton"));
    expiresButton = settingButton(settingsBar);
    expiresButton->setObjectName(QStringLiteral("expiresButton"));
    // These two buttons carry an icon on each side: the left one shows the current choice and is
    // exchanged with it, the right one is the fixed arrow that marks a menu.
    for (KEasyFlatButton *button : { rangeButton, permissionButton }) {
        button->setContentsMargins(KLiteStyle::dpiScaled(QMargins(4, 0, 2, 0)));
        button->setIconPosition(KEasyFlatButton::IconLeft);
        button->setRightIcon(makeSvgIcon(icon16("down")));
        button->setRightIconSize(KLiteStyle::dpiScaled(QSize(16, 16)));
        button->setIconSpacing(KLiteStyle::dpiScaled(4));
        button->setRightIconSpacing(KLiteStyle::dpiScaled(4));
    }
    rangeButton->setIcon(makeSvgIcon(icon16("share_everyone")));
    permissionButton->setIcon(makeSvgIcon(icon16("share_view")));
    expiresButton->setContentsMargins(KLiteStyle::dpiScaled(QMargins(3, 0, 0, 0)));
    expiresButton->setIconPosition(KEasyFlatButton::IconRight);
    expiresButton->setIcon(makeSvgIcon(icon16("down")));
    expiresButton->setIconSpacing(KLiteStyle::dpiScaled(4));
    // Permission and expiry apply to an open link and stay hidden until updatePermissionButton()
    // and updateExpiresButton() have a record to show.
    permissionButton->hide();
    expiresButton->hide();
    connect(rangeButton, &QAbstractButton::clicked, this, &KShare19Dlg::onShowShareRangeMenu);
    connect(permissionButton, &QAbstractButton::clicked, this, &KShare19Dlg::onShowPermissionMenu);
    connect(expiresButton, &QAbstractButton::clicked, this, &KShare19Dlg::onShowShareExpiresMenu);
    auto *settingsLayout = new QHBoxLayout(settingsBar);
    settingsLayout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 0)));
    settingsLayout->setSpacing(KLiteStyle::dpiScaled(10));
    settingsLayout->addWidget(rangeButton);
    settingsLayout->addWidget(permissionButton);
    settingsLayout->addWidget(expiresButton);
    settingsLayout->addStretch(1);

    memberArea = new QWidget(page);
    auto *separator = new QWidget(memberArea);
    separator->setFixedHeight(1);
    separator->setStyleSheet(
        QStringLiteral("QWidget {background-color: rgba(127, 133, 165, 20%);}"));
    memberStack = new QStackedWidget(memberArea);
    // The add button is needed both above the member list and on the empty page. A widget has one
    // parent, so two instances are made from the same recipe and lead to the same slot.
    const auto addFriendButton = [this](QWidget *parent) {
        KEasyFlatButton *button = flatButton(parent, tr("Add a specified friend"), 12,
            { KitFigures::paperWhite }, { "#417FF9", "#417FF9", "#417FF9" });
        button->setObjectName(QStringLiteral("addFriendButton"));
        button->setMinimumWidth(KLiteStyle::dpiScaled(84));
        button->setBorderType(KEasyFlatButton::NoBorder);
        button->setIcon(makeStateSvgIcon(
            icon16("add_contacts"), icon16("add_contacts"), icon16("add_contacts")));
        button->setIconSize(KLiteStyle::dpiScaled(QSize(16, 16)));
        button->setIconSpacing(KLiteStyle::dpiScaled(5));
        connect(button, &QAbstractButton::clicked, this, &KShare19Dlg::onAddFriendBtnClicked);
        return button;
    };
    memberListPage = new QWidget(memberStack);
    memberCountLabel = new QLabel(tr("Added members(%1)").arg(0), memberListPage);
    memberCountLabel->setFont(share19Font(12));
    contactList = new KContactListWidget(memberListPage);
    contactList->setObjectName(QStringLiteral("contactList"));
    connect(contactList, &KContactListWidget::showPersonMenu, this, &KShare19Dlg::onShowPersonMenu);
    // Avatars can arrive after the rows were built. The manager reports them straight to the
    // contact list, so refreshMembers() can add a member with an empty picture and go on.
    if (KUserAvatarMgr *avatars = KNuboIpcClient::instance()->avatarMgr()) {
        connect(avatars, &KUserAvatarMgr::sigUserAvatarArrive, contactList,
            &KContactListWidget::onUserAvatarArrive);
    }
    auto *header = new QHBoxLayout;
    header->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 0)));
    header->setSpacing(0);
    header->addWidget(memberCountLabel, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(addFriendButton(memberListPage), 0, Qt::AlignVCenter);
    auto *listRow = new QHBoxLayout;
    listRow->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 0)));
    listRow->addWidget(contactList);
    auto *listLayout = new QVBoxLayout(memberListPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addSpacing(KLiteStyle::dpiScaled(10));
    listLayout->addLayout(header);
    listLayout->addSpacing(KLiteStyle::dpiScaled(10));
    listLayout->addLayout(listRow, 1);
    emptyMemberPage = new QWidget(memberStack);
    auto *emptyLabel = new QLabel(tr("No assignee has been added yet"), emptyMemberPage);
    emptyLabel->setFont(share19Font(12));
    auto *emptyLayout = new QVBoxLayout(emptyMemberPage);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->setSpacing(KLiteStyle::dpiScaled(8));
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyLabel, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(addFriendButton(emptyMemberPage), 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    memberStack->addWidget(memberListPage);
    memberStack->addWidget(emptyMemberPage);
    memberStack->setCurrentWidget(emptyMemberPage);
    auto *separatorRow = new QHBoxLayout;
    separatorRow->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 0)));
    separatorRow->addWidget(separator);
    auto *memberLayout = new QVBoxLayout(memberArea);
    memberLayout->setContentsMargins(0, 0, 0, 0);
    memberLayout->setSpacing(0);
    memberLayout->addSpacing(KLiteStyle::dpiScaled(10));
    memberLayout->addLayout(separatorRow);
    memberLayout->addWidget(memberStack, 1);

    linkBar = new QWidget(page);
    auto *urlFrame = new QFrame(linkBar);
    urlFrame->setObjectName(QStringLiteral("fileUrlWidget"));
    urlFrame->setFixedSize(KLiteStyle::dpiScaled(QSize(300, 40)));
    const int one = KLiteStyle::dpiScaled(1);
    // The markers are filled in ascending order: %1 is the radius, %2 to %5 are the four border
    // widths, and the last call replaces all four uses of %6 with the one colour.
    urlFrame->setStyleSheet(
        QStringLiteral("#fileUrlWidget {border-radius:%1px;border-top:%2px solid "
                       "%6;border-left: %3px solid %6;border-bottom: "
                       "%4px solid %6;border-right: %5px solid %6;}")
            .arg(KLiteStyle::dpiScaled(4))
            .arg(one)
            .arg(one)
            .arg(one)
            .arg(one)
            .arg(QLatin1String(KitFigures::borderGrey)));
    urlLabel = new QLabel(QStringLiteral("https://"), urlFrame);
    urlLabel->setObjectName(QStringLiteral("urlLabel"));
    urlLabel->setFont(share19Font(14));
    urlLabel->setStyleSheet(
        QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::captionGrey)));
    // Plain text keeps the address and the messages shown in its place from being interpreted as
    // markup.
    urlLabel->setTextFormat(Qt::PlainText);
    // A QLabel has no clicked signal, so the dialog watches its events; eventFilter() turns a
    // press on the address into a copy.
    urlLabel->installEventFilter(this);
    auto *urlLayout = new QHBoxLayout(urlFrame);
    urlLayout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(10, 0, 0, 0)));
    urlLayout->addWidget(urlLabel, 1, Qt::AlignLeft | Qt::AlignVCenter);
    copyButton = blueButton(linkBar, tr("Copy link"));
    copyButton->setObjectName(QStringLiteral("copyButton"));
    copyButton->setFixedSize(KLiteStyle::dpiScaled(QSize(96, 40)));
    // The property tells what a press of this button means: "copy" copies the link, "reset" renews
    // an expired one. Both onCopyBtnClicked() and eventFilter() read it, so caption and property
    // must be changed together.
    copyButton->setProperty("type", QStringLiteral("copy"));
    connect(copyButton, &QAbstractButton::clicked, this, &KShare19Dlg::onCopyBtnClicked);
    auto *linkLayout = new QHBoxLayout(linkBar);
    linkLayout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 0)));
    linkLayout->setSpacing(0);
    linkLayout->addWidget(urlFrame, 0, Qt::AlignLeft);
    linkLayout->addStretch(1);
    linkLayout->addWidget(copyButton, 0, Qt::AlignRight);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(0, 8, 0, 0)));
    layout->addWidget(settingsBar);
    layout->addWidget(memberArea, 1);
    layout->addStretch();
    layout->addSpacing(KLiteStyle::dpiScaled(5));
    layout->addWidget(linkBar, 0, Qt::AlignBottom);
    memberArea->hide();
    updateRangeButton();
    return page;
}

// Takes the size in design pixels and remembers it, so that showQrCodePanel() can apply the same
// size again when the extra height changes. The clearance is already in device pixels and is added
// after scaling: 256 at scale 1 with a clearance of 24 gives a window 280 high.
void KShare19Dlg::setFixedDialogSize(int width, int height)
{
    designSize = QSize(width, height);
    // The page with the QR code is as much higher as its settings row moved down.
    const bool qrShown
        = createdPage && createdPage->isVisibleTo(this) && qrPanel && qrPanel->isVisibleTo(this);
    setFixedSize(KLiteStyle::dpiScaled(designSize) + QSize(0, qrShown ? qrClearance : 0));
}

// ---- states ----

void KShare19Dlg::switchShareState(int state)
{
    if (!shareLogic || state < 1 || state > 11)
        return;
    currentState = state;
    switch (state) {
    case ShareStateStart:
        // With no local file there is nothing to upload or look up, so the dialog goes directly to
        // the choices. The nested call has already recorded the new state, hence the return.
        if (localFileMissing) {
            switchShareState(ShareStateLinkNotCreated);
            return;
        }
        setFixedDialogSize(dialogWidthPx, 256);
        // A cloud document can be asked for its link at once; a local one has to be uploaded
        // first.
        if (isCloud)
            shareLogic->getLinkInfo();
        else
            shareLogic->uploadShareFile();
        break;
    case ShareStateLinkNotCreated:
        postEvent(QStringLiteral("orvixshare_normal_show"),
            { { QStringLiteral("status"), QStringLiteral("uncreate") },
                { QStringLiteral("extension"), extension() },
                { QStringLiteral("filesize"), fileSizeText() } });
        // Remembered for telemetry: postMakeLinkOutcome() reports isfirst as true when the choices
        // were shown before the link appeared.
        uncreatedShown = true;
        setBusy(false, true);
        pageStack->setCurrentWidget(mainPage);
        // The lower height belongs to the single view row of a Processon file: 480 - 332 = 148,
        // which is two rows of 74.
        setFixedDialogSize(dialogWidthPx, isProcessonFile(QFileInfo(fileName)) ? 332 : 480);
        permissionPage->show();
        createdPage->hide();
        showQrCodePanel(false);
        updateFileStatus();
        shareLogic->setNotifyHostOnCreate(true);
        break;
    case ShareStateContactPicker:
        setFixedDialogSize(dialogWidthPx, 480);
        pageStack->setCurrentWidget(mainPage);
        onShowFriendPage();
        break;
    case ShareStateBusy:
        setBusy(true, false);
        break;
    case ShareStateCreateShare: {
        // The permission uses the same numbers as the open share types, 1 for view and 2 for edit.
        const int permission = viewOnlyChoice ? 1 : 2;
        const KShareLinkInfo *record = shareLogic->linkInfo();
        // The cases run from special to general. A missing file goes to testUpload(), a cloud
        // document just needs its link, a record with a file id means the upload is already done,
        // and the rest must be uploaded first. The second argument of setBusy() follows that: the
        // progress line appears where data is to be uploaded, the spinner where a request alone is
        // pending.
        if (localFileMissing) {
            setBusy(true, true);
            shareLogic->testUpload(permission, {}, {});
        } else if (isCloud) {
            setBusy(true, false);
            shareLogic->makeLink(permission);
        } else if (record && !record->fileId.isEmpty()) {
            setBusy(true, false);
            shareLogic->makeLinkForUploaded(permission);
        } else {
            setBusy(true, true);
            if (intranetVersion())
                shareLogic->testUpload(permission, {}, {});
            else
                shareLogic->uploadAndShare(permission, true, {}, {});
        }
        break;
    }
    case ShareStateRefresh:
        shareLogic->getLinkInfo();
        break;
    case ShareStateLinkCreated:
        postEvent(QStringLiteral("orvixshare_normal_show"),
            { { QStringLiteral("status"), QStringLiteral("created") },
                { QStringLiteral("extension"), extension() },
                { QStringLiteral("filesize"), fileSizeText() } });
        // Called on each entry into this state, also after a refresh or a changed setting; the
        // latch inside postMakeLinkOutcome() keeps it to one report per dialog.
        postMakeLinkOutcome(true, 0, QString());
        setBusy(false, true);
        pageStack->setCurrentWidget(mainPage);
        // Comes after the stack has switched to the main page, because setFixedDialogSize() adds
        // the QR height just when the created page counts as visible.
        showCreatedPage();
        break;
    case ShareStateUploadError:
        setBusy(false, true);
        break;
    case ShareStateLinkError:
        setBusy(false, true);
        pageStack->setCurrentWidget(mainPage);
        showLinkError();
        break;
    default:
        break;
    }
}

// isVisible() also depends on the window: while the dialog is hidden behind a picker this returns
// false even if the mask is switched on.
bool KShare19Dlg::busy() const
{
    return busyMask && busyMask->isVisible();
}

// Shows or removes the veil over the page. With showProgress the upload line and its text are
// visible; without it the spinner replaces the create button. When busy is false, showProgress has
// no effect. The widgets of the permission page must exist, since both branches touch them.
void KShare19Dlg::setBusy(bool busy, bool showProgress)
{
    // The mask is built on the first call and reused afterwards. It lies in no layout, so
    // layoutBusyMask() places it by hand here and on each resize.
    if (!busyMask) {
        busyMask = new QWidget(this);
        busyMask->setObjectName(QStringLiteral("busyMask"));
        busyMask->setAttribute(Qt::WA_StyledBackground);
        progressLine = new KProcessLine(busyMask);
        progressLine->setFixedHeight(KLiteStyle::dpiScaled(2));
        maskSpacer = new QWidget(busyMask);
        uploadLabel = new QLabel(tr("File is uploading ..."), busyMask);
        uploadLabel->setFont(share19Font(12));
        const QString clear = QStringLiteral("background-color: rgba(255, 255, 255, 0%);");
        uploadLabel->setStyleSheet(clear);
        maskSpacer->setStyleSheet(clear);
        auto *layout = new QVBoxLayout(busyMask);
        layout->setContentsMargins(KLiteStyle::dpiScaled(QMargins(24, 0, 24, 0)));
        layout->setSpacing(0);
        layout->addWidget(progressLine);
        layout->addWidget(maskSpacer);
        layout->addWidget(uploadLabel, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    busyMask->setVisible(busy);
    if (busy) {
        if (!showProgress) {
            spinnerBox->show();
            createShareButton->hide();
        }
        progressLine->setVisible(showProgress);
        uploadLabel->setVisible(showProgress);
        layoutBusyMask();
        // The selector names the mask itself, so the veil colour does not spread to its children;
        // the label and the spacer have their own transparent background.
        busyMask->setStyleSheet(QStringLiteral("#busyMask {background-color: %1;}")
                                    .arg(QLatin1String(KitFigures::busyVeil)));
        busyMask->raise();
        // The head goes back on top after the mask, which keeps its close and feedback buttons
        // usable during a long upload.
        headWidget->raise();
    } else {
        spinnerBox->hide();
        // Undoes the swap made for the spinner. Showing the button again does no harm when it was
        // never hidden, so the caller need not know which busy form was active.
        createShareButton->show();
    }
}

// Covers the area under the head and the file row. With a head of 48 and a window of 460 by 480 at
// scale 1 the mask starts at 48 + 84 = 132 and is 480 - 48 - 84 = 348 high, which reaches exactly
// to the lower edge.
void KShare19Dlg::layoutBusyMask()
{
    if (!headWidget || !busyMask)
        return;
    const int top = headWidget->height() + KLiteStyle::dpiScaled(84);
    busyMask->setGeometry(
        0, top, width(), height() - KLiteStyle::dpiScaled(48) - KLiteStyle::dpiScaled(84));
    const int spacer = (height() - KLiteStyle::dpiScaled(18)) / 2 - KLiteStyle::dpiScaled(48)
        - KLiteStyle::dpiScaled(84) - progressLine->height();
    // In a low window the result is negative, at height 256 for instance 119 - 134 = -15, and the
    // spacer then keeps the height it had.
    if (spacer >= 1)
        maskSpacer->setFixedHeight(spacer);
}

// ---- filling ----

void KShare19Dlg::updateFileStatus()
{
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    QString text = tr("Haven't created a share yet");
    if (record && linkResultState(*record) == -1) {
        text = record->errorMessage;
    } else if (record && linkResultState(*record) == 0) {
        QFont font = share19Font(12);
        const QString suffix = QStringLiteral(" %1 %2").arg(
            formatRelativeTime(record->createTime.toLocalTime()), tr("Created link"));
        const QFontMetrics metrics(font);
        // The time and the words after it are measured first and the name gets what is left of
        // 240, so a long name is shortened and the time stays readable. If the suffix takes 150
        // pixels at scale 1, the name has 90. qMax() covers a suffix wider than the whole room.
        const int room = KLiteStyle::dpiScaled(240) - metrics.horizontalAdvance(suffix);
        text = metrics.elidedText(record->creatorName, Qt::ElideRight, qMax(room, 0)) + suffix;
    }
    // onUiShowError() may have switched the label to rich text. It is set back here because
    // creator name and error text are data and must appear literally.
    fileInfo->statusLabel->setTextFormat(Qt::PlainText);
    fileInfo->statusLabel->setText(text);
}

// Fills the created page from the record in two steps: first the address and the copy button, then
// the layout by kind of link, which is expired, open and owned, limited to members and owned, or
// someone else's. Later steps may overwrite what earlier ones set, so the order counts. Without a
// record nothing changes.
void KShare19Dlg::showCreatedPage()
{
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    if (!record)
        return;
    permissionPage->hide();
    createdPage->show();
    linkBar->show();
    updateFileStatus();
    fileInfo->setTag(false, false);
    showQrCodePanel(false);

    // The button may still be in its reset role from an expired link, so role and caption go back
    // to copying before the record is examined.
    copyButton->setProperty("type", QStringLiteral("copy"));
    copyButton->setText(tr("Copy link"));
    if (linkResultState(*record) == -1) {
        urlLabel->setText(tr("Get share link error"));
        setLinkEnabled(false);
    } else if (!record->url.isEmpty()) {
        urlLabel->setText(record->url + shareLogic->linkUrlSuffix());
        setLinkEnabled(true);
    } else {
        urlLabel->setText(tr("Link is invalid"));
        setLinkEnabled(false);
    }

    const bool owner = shareLogic->isLinkOwner();
    if (isLinkExpired(*record)) {
        settingsBar->hide();
        setFixedDialogSize(dialogWidthPx, 234);
        memberArea->hide();
        expiresButton->hide();
        urlLabel->setText(tr("Link is expire"));
        // This disables the copy button together with the address. For the owner the button is
        // enabled again below in its reset role, so that call has to stay after this one; other
        // users keep a grey button.
        setLinkEnabled(false);
        if (owner) {
            copyButton->setProperty("type", QStringLiteral("reset"));
            copyButton->setText(tr("Reset link"));
            copyButton->setEnabled(true);
        }
        return;
    }
    if (owner && record->open) {
        showQrCodePanel(true);
        setFixedDialogSize(dialogWidthPx, 256);
        memberArea->hide();
        updatePermissionButton(true);
        updateExpiresButton(true);
        settingsBar->show();
        updateRangeButton();
    } else if (owner) {
        showQrCodePanel(true);
        setFixedDialogSize(dialogWidthPx, 480);
        // Runs after the QR panel was shown and the address set, because it may take both back:
        // with no member in the list the link is disabled and the code hidden.
        refreshMembers(true);
        permissionButton->hide();
        expiresButton->hide();
        settingsBar->show();
        updateRangeButton();
    } else {
        showQrCodePanel(true);
        settingsBar->hide();
        setFixedDialogSize(dialogWidthPx, 256);
        memberArea->hide();
        expiresButton->hide();
        // The tag is shown for a usable link alone. Its second argument is true when this user's
        // permission is "read", compared without regard to case.
        if (linkResultState(*record) == 0)
            fileInfo->setTag(true,
                record->userPermission.compare(QLatin1String("read"), Qt::CaseInsensitive) == 0);
    }
}

// The page for a failed link query. It reads no record, so it also works when there is none, and
// it switches off everything that needs a link: settings, members, expiry and QR code.
void KShare19Dlg::showLinkError()
{
    permissionPage->hide();
    createdPage->show();
    fileInfo->statusLabel->clear();
    fileInfo->setTag(false, false);
    urlLabel->setText(tr("Get share link error"));
    urlLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(QLatin1String(KitFigures::disabledInk)));
    copyButton->setEnabled(false);
    settingsBar->hide();
    setFixedDialogSize(dialogWidthPx, 234);
    memberArea->hide();
    showQrCodePanel(false);
    expiresButton->hide();
}

// Derives text and icon from the share type. Types 1 and 2, and also a number the switch does not
// know, appear as shared with anyone. companyShown() reads the caption back, so the company text
// must be the same string in both places.
void KShare19Dlg::updateRangeButton()
{
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    if (!record) {
        rangeButton->hide();
        return;
    }
    switch (linkShareType(*record)) {
    case membersType:
        rangeButton->setText(tr("Share with assigner"));
        rangeButton->setIcon(makeSvgIcon(icon16("share_assign")));
        break;
    case companyViewType:
    case companyEditType:
        rangeButton->setText(tr("Share with company"));
        rangeButton->setIcon(makeSvgIcon(icon16("share_company")));
        break;
    default:
        rangeButton->setText(tr("Share with anyone"));
        rangeButton->setIcon(makeSvgIcon(icon16("share_everyone")));
        break;
    }
    rangeButton->show();
    rangeButton->setEnabled(true);
}

void KShare19Dlg::updatePermissionButton(bool show)
{
    permissionButton->setVisible(show);
    if (!show)
        return;
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    if (!record) {
        permissionButton->hide();
        return;
    }
    const int type = linkShareType(*record);
    // Range and permission are packed into one type number: 2 and 5 are the editable ones, 1 and 4
    // view only. The caption set here is what editableShown() compares against.
    const bool edit = type == anyoneEditType || type == companyEditType;
    permissionButton->setText(edit ? tr("Editable") : tr("View only"));
    permissionButton->setIcon(makeSvgIcon(icon16(edit ? "share_edit" : "share_view")));
    permissionButton->setEnabled(true);
}

void KShare19Dlg::updateExpiresButton(bool show)
{
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    bool visible = false;
    if (show && record) {
        // Id 7 is the period without end and is handled first, since the branch below needs a
        // valid expiry time. A link with neither gets no button.
        if (linkExpiresId(*record) == 7) {
            expiresButton->setText(tr("is never expires"));
            visible = true;
        } else if (!isLinkExpired(*record) && record->expireTime.isValid()) {
            // daysTo() counts date changes, not spans of 24 hours. From 23:00 to 01:00 the next
            // morning is 1 day, while from 08:00 to 22:00 of the same date is 0 and shows the text
            // for a link about to expire.
            const qint64 days = QDateTime::currentDateTime().daysTo(record->expireTime);
            expiresButton->setText(
                days >= 1 ? tr("%1day expires").arg(days) : tr("about to expires"));
            visible = true;
        }
    }
    expiresButton->setVisible(visible);
}

// Shows or hides the QR code and shifts the settings row so that the two do not overlap. The panel
// is hidden whenever there is no picture: on an intranet installation, without a record, on
// request, or when the logic returns an empty pixmap. In each case the clearance is recomputed, so
// hiding the code also takes back the extra height.
void KShare19Dlg::showQrCodePanel(bool show)
{
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    const QPixmap picture = intranetVersion() || !show || !qrLabel || !record
        ? QPixmap()
        : shareLogic->qrCodePixmap();
    if (!picture.isNull()) {
        qrLabel->setPixmap(picture);
        qrPanel->move(width() - KLiteStyle::dpiScaled(24) - qrPanel->width(),
            headWidget->height() + KLiteStyle::dpiScaled(4));
    }
    qrPanel->setVisible(!picture.isNull());
    // The settings row starts below the code's caption, not under it.
    const int captionBottom
        = headWidget->sizeHint().height() + KLiteStyle::dpiScaled(4) + qrPanel->sizeHint().height();
    const int rowTop = headWidget->sizeHint().height() + KLiteStyle::dpiScaled(26 + 26 + 8)
        + fileInfo->sizeHint().height();
    qrClearance = picture.isNull() ? 0 : qMax(0, captionBottom + KLiteStyle::dpiScaled(4) - rowTop);
    createdPage->layout()->setContentsMargins(0, KLiteStyle::dpiScaled(8) + qrClearance, 0, 0);
    // The window height includes the clearance, so the remembered size is applied again. This must
    // come after setVisible(), because setFixedDialogSize() looks at the panel's visibility.
    // Before the first size was set there is nothing to repeat.
    if (designSize.isValid())
        setFixedDialogSize(designSize.width(), designSize.height());
}

void KShare19Dlg::setLinkEnabled(bool enabled)
{
    urlLabel->setStyleSheet(enabled
            ? QStringLiteral("color:%1;").arg(QLatin1String(KitFigures::captionGrey))
            : QStringLiteral("color: %1;").arg(QLatin1String(KitFigures::disabledInk)));
    copyButton->setEnabled(enabled);
}

// Rebuilds the member list from the record. The creator is left out, a group gets a row of its own
// above the people, and the count in the caption covers people only. With show false the area is
// just hidden and the old rows remain.
void KShare19Dlg::refreshMembers(bool show)
{
    if (!shareLogic)
        return;
    memberArea->setVisible(show);
    if (!show)
        return;
    contactList->clearContacts();
    const KShareLinkInfo *record = shareLogic->linkInfo();
    if (!record)
        return;
    bool groupRow = false;
    if (isGroupLink(*record)) {
        static const QPixmap teamAvatar
            = svgPixmap(QStringLiteral("res:/res/kshare19/svg/other/team_default_avatar.svg"),
                KLiteStyle::dpiScaled(QSize(20, 20)));
        contactList->addContact(KContactItemWidget::GroupRole, record->groupId, record->groupName,
            QString(), teamAvatar);
        groupRow = true;
    }
    int count = 0;
    for (const KShareLinkMember &member : record->members) {
        if (member.id == record->creatorId)
            continue;
        const int role = member.permission == QLatin1String("write") ? KContactItemWidget::EditRole
                                                                     : KContactItemWidget::ViewRole;
        QPixmap avatar;
        KUserAvatarMgr *avatars = KNuboIpcClient::instance()->avatarMgr();
        // A cached picture is used at once. Otherwise the row starts with an empty one and the
        // picture is requested; it reaches the list through the connection made in
        // initCreatedPage().
        if (avatars && !avatars->cachedAvatar(member.id, member.avatarUrl, avatar)) {
            avatar = QPixmap();
            avatars->requestAvatar(member.id, member.avatarUrl);
        }
        contactList->addContact(role, member.id, member.name, member.avatarUrl, avatar);
        ++count;
    }
    memberCountLabel->setText(tr("Added members(%1)").arg(count));
    // A group alone is enough to show the list, even with a count of 0. With neither group nor
    // member the link would reach nobody, so the address gives way to a request to choose a friend
    // and copying is blocked.
    if (groupRow || count > 0) {
        memberStack->setCurrentWidget(memberListPage);
    } else {
        urlLabel->setText(tr("please select a friend"));
        setLinkEnabled(false);
        memberStack->setCurrentWidget(emptyMemberPage);
    }
    // The code needs at least one person besides the creator; a group row by itself does not bring
    // it up.
    showQrCodePanel(count >= 1);
}

// ---- uncreated page ----

void KShare19Dlg::startShare(QListWidgetItem *item)
{
    if (!item)
        return;
    QWidget *row = permissionList->itemWidget(item);
    if (row == viewRow) {
        viewOnlyChoice = true;
        switchShareState(ShareStateCreateShare);
    } else if (row == editRow) {
        viewOnlyChoice = false;
        switchShareState(ShareStateCreateShare);
    } else if (row == friendRow) {
        // The picker is used from two places. The origin decides the caption of its ok button and
        // the state to return to when it is cancelled or closed.
        friendPageOrigin = ShareStateLinkNotCreated;
        switchShareState(ShareStateContactPicker);
    }
    postEvent(QStringLiteral("orvixshare_normal_uncreate_createshareclick"),
        { { QStringLiteral("extension"), extension() },
            { QStringLiteral("filesize"), fileSizeText() } });
}

void KShare19Dlg::onPermissionFastItemClicked(QListWidgetItem *item)
{
    if (!viewRow || !editRow || !friendRow || !item)
        return;
    QWidget *row = permissionList->itemWidget(item);
    const char *name = row == viewRow ? "orvixshare_normal_uncreate_permissionviewclick"
        : row == editRow              ? "orvixshare_normal_uncreate_permissioneditclick"
                                      : "orvixshare_normal_uncreate_permissionfirendclick";
    postEvent(QLatin1String(name), { { QStringLiteral("extension"), extension() } });
}

// A double click starts at once for the friend row alone, which merely opens a picker. For view
// and edit the create button stays necessary, so a quick second click does not create a link.
void KShare19Dlg::onPermissionItemDoubleClicked(QListWidgetItem *item)
{
    if (item && permissionList->itemWidget(item) == friendRow)
        startShare(item);
}

void KShare19Dlg::onPermissionItemSelectionChanged()
{
    if (!viewRow || !editRow || !friendRow)
        return;
    const QList<QListWidgetItem *> selected = permissionList->selectedItems();
    if (selected.size() != 1)
        return;
    QWidget *current = permissionList->itemWidget(selected.first());
    // The rows draw their own check mark and know nothing of the list's selection, so the mark is
    // carried over to each of them here.
    for (KPermissionItemWidget *row : { viewRow, editRow, friendRow })
        row->setChecked(row == current);
}

void KShare19Dlg::onCreateShareBtnClicked()
{
    startShare(permissionList->currentItem());
}

void KShare19Dlg::onCancelShareBtnClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_uncreate_cancelclick"));
    closeDialog();
}

// ---- link actions ----

bool KShare19Dlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == urlLabel && event->type() == QEvent::MouseButtonPress) {
        // An enabled button is not proof of a usable link: for an expired one the owner's button
        // is enabled to reset it. The property has to say "copy" as well, otherwise a press on the
        // address would copy a dead link.
        if (copyButton && copyButton->isEnabled()
            && copyButton->property("type").toString() == QLatin1String("copy")) {
            postEvent(QStringLiteral("orvixshare_normal_created_linkclick"),
                { { QStringLiteral("extension"), extension() },
                    { QStringLiteral("filesize"), fileSizeText() } });
            shareLogic->copyLink();
        }
        // The press is consumed whether or not something was copied, so the base class never sees
        // it.
        return true;
    }
    return KShare19DragTitleDlg::eventFilter(watched, event);
}

void KShare19Dlg::onCopyBtnClicked()
{
    if (!shareLogic)
        return;
    const QString type = copyButton->property("type").toString();
    if (type == QLatin1String("copy")) {
        shareLogic->copyLink();
        postEvent(QStringLiteral("orvixshare_normal_created_copylinkclick"),
            { { QStringLiteral("extension"), extension() },
                { QStringLiteral("filesize"), fileSizeText() } });
    } else if (type == QLatin1String("reset")) {
        shareLogic->resetLink();
    }
}

// Handles the links inside the rich error text that onUiShowError() puts into the status line. Two
// targets are known, the size limit and the space limit; others are ignored. The event carries the
// code and message stored with that error.
void KShare19Dlg::onFileInfoLinkActivated(const QString &link)
{
    const bool size = link.compare(QLatin1String("vip_maxsize"), Qt::CaseInsensitive) == 0;
    const bool space = link.compare(QLatin1String("vip_space"), Qt::CaseInsensitive) == 0;
    if (!size && !space)
        return;
    postEvent(QStringLiteral("orvixshare_normal_uncreate_errormsgclick"),
        { { QStringLiteral("target"), QStringLiteral("upgrade") },
            { QStringLiteral("error"), QString::number(lastErrorCode) },
            { QStringLiteral("errormsg"), lastErrorMessage },
            { QStringLiteral("extension"), extension() } });
    KNuboIpcClient::instance()->showUpgradeVip(size
            ? QStringLiteral(
                "cloud_accessory_disk&position=upgrade_svip&component=public&payconfig=pc_svip")
            : QStringLiteral(
                "cloud_space_disk&position=upgrade_svip&component=public&payconfig=pc_svip"),
        1);
}

void KShare19Dlg::onSendFileBtnClicked()
{
    if (shareLogic)
        shareLogic->sendToDevice(fileName);
}

void KShare19Dlg::onAddFriendBtnClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_firendaddclick"));
    // A link exists already when this button is visible, so leaving the picker should query it
    // again instead of showing the creation page.
    friendPageOrigin = ShareStateRefresh;
    switchShareState(ShareStateContactPicker);
}

// ---- menus ----

KShareMenu *KShare19Dlg::freshMenu(QPointer<KShareMenu> *menu)
{
    if (!*menu)
        *menu = new KShareMenu(this);
    (*menu)->clear();
    return *menu;
}

// Adds one entry drawn by a row widget and bound to a slot of this dialog. The slot must be passed
// through SLOT() and be declared as a slot, because the connection is made by name at run time.
// The row becomes the action's default widget, which is how onExpiresDateClicked() gets from the
// sender to its text.
void KShare19Dlg::addMenuItem(KShareMenu *menu, bool checkRow, const QString &text, bool checked,
    const char *slot, const QColor &textColor, const QString &iconPath)
{
    KActionWidget *row = nullptr;
    if (checkRow) {
        auto *check = new KCheckActionWidget(menu);
        check->setCheckIcons(QIcon(), makeSvgIcon(icon16("permission_check")));
        check->setChecked(checked);
        if (!iconPath.isEmpty())
            check->setSecondIcon(makeSvgIcon(iconPath));
        row = check;
    } else {
        row = new KActionWidget(menu);
        if (!iconPath.isEmpty())
            row->setIcon(makeSvgIcon(iconPath));
    }
    row->setText(text);
    row->setTextColor(textColor);
    auto *action = new QWidgetAction(menu);
    action->setCheckable(true);
    action->setChecked(checked);
    action->setDefaultWidget(row);
    menu->addAction(action);
    connect(action, SIGNAL(triggered()), this, slot);
}

void KShare19Dlg::openBelow(KShareMenu *menu, QWidget *button)
{
    // The button's position is relative to the settings bar, its parent, so the bar does the
    // mapping. A button at y 0 with height 22 gives a menu at y 32 of the bar at scale 1; the
    // button's own rectangle is passed along in global coordinates too.
    const QPoint below = settingsBar->mapToGlobal(
        QPoint(button->x(), button->y() + button->height() + KLiteStyle::dpiScaled(10)));
    menu->execAtAnchor(below, QRect(settingsBar->mapToGlobal(button->pos()), button->size()));
}

void KShare19Dlg::onShowShareRangeMenu()
{
    postEvent(QStringLiteral("orvixshare_normal_created_sharetarget_click"));
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    if (!rangeButton || !settingsBar || !record)
        return;
    const int type = linkShareType(*record);
    KShareMenu *menu = freshMenu(&rangeMenu);
    addMenuItem(menu, true, tr("Share with anyone"),
        type == anyoneViewType || type == anyoneEditType, SLOT(onShareWithAnyoneClicked()),
        QColor(), icon16("share_everyone"));
    // An intranet installation has no sharing with chosen friends, as on the creation page, but
    // offers the company in every case. Elsewhere the company entry appears for a link that
    // belongs to a company group.
    if (!intranetVersion()) {
        addMenuItem(menu, true, tr("Share with assigner"), type == membersType,
            SLOT(onShareWithAssignerClicked()), QColor(), icon16("share_assign"));
    }
    if (intranetVersion() || isCompanyGroupLink(*record)) {
        menu->addSeparatorAction();
        addMenuItem(menu, true, tr("Share with company"),
            type == companyViewType || type == companyEditType, SLOT(onShareWithCompanyClicked()),
            QColor(), icon16("share_company"));
    }
    menu->addSeparatorAction();
    addMenuItem(menu, true, tr("Close link and remove friends"), false, SLOT(onCloseLinkClicked()),
        QColor(QStringLiteral("#EB5E5E")), QString());
    postEvent(QStringLiteral("orvixshare_normal_created_sharetarget_menushow"));
    openBelow(menu, rangeButton);
}

void KShare19Dlg::onShowPermissionMenu()
{
    postEvent(QStringLiteral("orvixshare_normal_created_sharerole_click"));
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    if (!permissionButton || !settingsBar || !record)
        return;
    const int type = linkShareType(*record);
    KShareMenu *menu = freshMenu(&permissionMenu);
    addMenuItem(menu, true, tr("Friend view only"),
        type == anyoneViewType || type == companyViewType, SLOT(onViewonlyClicked()), QColor(),
        icon16("share_view"));
    if (!isProcessonFile(QFileInfo(fileName))) {
        addMenuItem(menu, true, tr("Friend editable"),
            type == anyoneEditType || type == companyEditType, SLOT(onEditableClicked()), QColor(),
            icon16("share_edit"));
    }
    postEvent(QStringLiteral("orvixshare_normal_created_sharerole_menushow"));
    openBelow(menu, permissionButton);
}

void KShare19Dlg::onShowShareExpiresMenu()
{
    postEvent(QStringLiteral("orvixshare_normal_created_expire_click"));
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    if (!fileInfo || !record)
        return;
    // The id of the current period puts the check mark on its entry. A link that is not open has
    // no periods to choose from, so the menu stays without entries.
    const int current = linkExpiresId(*record);
    KShareMenu *menu = freshMenu(&expiresMenu);
    if (record->open) {
        for (auto it = expiresTexts.constBegin(); it != expiresTexts.constEnd(); ++it) {
            addMenuItem(menu, true, it.value(), it.key() == current, SLOT(onExpiresDateClicked()),
                QColor(), QString());
        }
    }
    if (expiresButton && settingsBar) {
        postEvent(QStringLiteral("orvixshare_normal_created_expire_menushow"));
        openBelow(menu, expiresButton);
    }
}

void KShare19Dlg::onShowPersonMenu(const QPoint &globalPos, const QString &userId)
{
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    if (!fileInfo || !record)
        return;
    // The choice from an earlier menu is cleared first. If the user is no longer in the record no
    // menu opens and the id stays empty, which the three person slots test before they call the
    // logic.
    selectedMemberId.clear();
    selectedMemberIndex = -1;
    for (const KShareLinkMember &member : record->members) {
        if (member.id == record->creatorId)
            continue;
        // The index counts the members as the list shows them, without the creator. For creator, A
        // and B in the record, A has index 0 and B has 1. It is used for telemetry; the member
        // itself is addressed by id.
        ++selectedMemberIndex;
        if (member.id != userId)
            continue;
        selectedMemberId = userId;
        KShareMenu *menu = freshMenu(&personMenu);
        const bool writer = member.permission == QLatin1String("write");
        addMenuItem(menu, false, tr("View only"), !writer, SLOT(onPersonViewonlyClicked()),
            QColor(), icon16("share_view"));
        addMenuItem(menu, false, tr("Editable"), writer, SLOT(onPersonEditableClicked()), QColor(),
            icon16("share_edit"));
        menu->addSeparatorAction();
        addMenuItem(menu, false, tr("Revmoe friend"), false, SLOT(onPersonRemoveClicked()),
            QColor(QStringLiteral("#EB5E5E")), icon16("share_del"));
        // The menu's width is subtracted so that its right edge, not its left, lies at the given
        // point.
        menu->execAt(QPoint(globalPos.x() - menu->sizeHint().width(), globalPos.y()));
        return;
    }
}

void KShare19Dlg::onPasswordClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_sharetarget_menuclick"),
        { { QStringLiteral("target"), QStringLiteral("password") } });
    if (shareLogic)
        shareLogic->setLinkCheckCode(true);
}

void KShare19Dlg::onShareWithAnyoneClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_sharetarget_menuclick"),
        { { QStringLiteral("target"), QStringLiteral("all") } });
    // Changing the range keeps the permission on display. From an editable company link, type 5,
    // this leads to type 2; from a members link the permission button is hidden, so the result is
    // type 1, view only.
    setShareType(editableShown() ? anyoneEditType : anyoneViewType);
}

void KShare19Dlg::onShareWithAssignerClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_sharetarget_menuclick"),
        { { QStringLiteral("target"), QStringLiteral("specific") } });
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    // Applies to an open link; one that is not open is already limited to its members.
    if (record && record->open)
        shareLogic->changeShareType(membersType);
}

void KShare19Dlg::onShareWithCompanyClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_sharetarget_menuclick"),
        { { QStringLiteral("target"), QStringLiteral("enterprise") } });
    setShareType(editableShown() ? companyEditType : companyViewType);
}

void KShare19Dlg::onViewonlyClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_sharerole_menuclick"),
        { { QStringLiteral("target"), QStringLiteral("read") } });
    // The counterpart of the range slots: the permission changes and the range is kept. A link
    // with type 5 becomes 4, one with type 2 becomes 1.
    setShareType(companyShown() ? companyViewType : anyoneViewType);
}

void KShare19Dlg::onEditableClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_sharerole_menuclick"),
        { { QStringLiteral("target"), QStringLiteral("edit") } });
    setShareType(companyShown() ? companyEditType : anyoneEditType);
}

void KShare19Dlg::onExpiresDateClicked()
{
    // One slot serves all seven periods, so the entry is found through sender(). That works just
    // when the slot is called by the action's signal; a direct call finds no action and returns.
    auto *action = qobject_cast<QWidgetAction *>(sender());
    auto *row = action ? qobject_cast<KActionWidget *>(action->defaultWidget()) : nullptr;
    if (!row)
        return;
    for (auto it = expiresTexts.constBegin(); it != expiresTexts.constEnd(); ++it) {
        if (it.value().compare(row->text(), Qt::CaseInsensitive) == 0) {
            selectExpires(it.key());
            return;
        }
    }
}

void KShare19Dlg::onCloseLinkClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_sharetarget_menuclick"),
        { { QStringLiteral("target"), QStringLiteral("closeshare") } });
    if (shareLogic)
        shareLogic->cancelFileShare();
}

void KShare19Dlg::onPersonViewonlyClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_firendpermissionclick"),
        { { QStringLiteral("index"), QString::number(selectedMemberIndex) },
            { QStringLiteral("target"), QStringLiteral("view") } });
    if (!selectedMemberId.isEmpty())
        shareLogic->setMemberPermission(selectedMemberId, true);
}

void KShare19Dlg::onPersonEditableClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_firendpermissionclick"),
        { { QStringLiteral("index"), QString::number(selectedMemberIndex) },
            { QStringLiteral("target"), QStringLiteral("edit") } });
    if (!selectedMemberId.isEmpty())
        shareLogic->setMemberPermission(selectedMemberId, false);
}

void KShare19Dlg::onPersonRemoveClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_created_firendpermissionclick"),
        { { QStringLiteral("index"), QString::number(selectedMemberIndex) },
            { QStringLiteral("target"), QStringLiteral("remove") } });
    if (!selectedMemberId.isEmpty())
        shareLogic->removeMember(selectedMemberId);
}

// Reports the period by name and then sets it. The range check protects the array access: id 1
// reads names[0], id 7 reads names[6].
void KShare19Dlg::selectExpires(int id)
{
    static const char *const names[]
        = { "1hour", "6hour", "1day", "3day", "7day", "30day", "eternaltime" };
    if (id < 1 || id > 7)
        return;
    postEvent(QStringLiteral("orvixshare_normal_created_expire_menuclick"),
        { { QStringLiteral("expire"), QLatin1String(names[id - 1]) } });
    setExpires(id);
}

void KShare19Dlg::setExpires(int id)
{
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    // Choosing the period that is already set sends nothing.
    if (record && linkExpiresId(*record) != id)
        shareLogic->setLinkPeriod(id);
}

// Reads the permission from the button instead of the record. The caption has to match the one set
// by updatePermissionButton(), and a hidden button counts as not editable.
bool KShare19Dlg::editableShown() const
{
    return permissionButton->isVisible() && permissionButton->text() == tr("Editable");
}

bool KShare19Dlg::companyShown() const
{
    return rangeButton->isVisible() && rangeButton->text() == tr("Share with company");
}

// Common end of the four range and permission slots. The request goes out only if the type differs
// from the record's; the buttons keep their old text until showCreatedPage() runs with the new
// record.
void KShare19Dlg::setShareType(int type)
{
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    if (record && linkShareType(*record) != type)
        shareLogic->changeShareType(type);
}

// ---- logic signals ----

void KShare19Dlg::onUiShowShareState(int state)
{
    switchShareState(state);
}

void KShare19Dlg::onUiShowTips(const QString &text, int type)
{
    // A tip may arrive while an earlier one is still displayed. Stopping its timer keeps the old
    // waiting time from pulling the new tip away early.
    tipTimer.stop();
    tipWidget->setTip(type, text);
    tipWidget->show();
    // The tip starts at y 8, covered by the head that is stacked above it, and slides to y 48. The
    // end of the slide starts the hold timer, and its timeout slides the tip back. The animation
    // object deletes itself when it stops.
    auto *slide = new QPropertyAnimation(tipWidget, "pos", this);
    slide->setDuration(KitFigures::tipSlideMs);
    slide->setStartValue(KLiteStyle::dpiScaled(QPoint(8, 8)));
    slide->setEndValue(KLiteStyle::dpiScaled(QPoint(8, 48)));
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(slide, &QPropertyAnimation::finished, this, &KShare19Dlg::onUiTipsShowAnimationFinish);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void KShare19Dlg::onUiTipsShowAnimationFinish()
{
    tipTimer.start(KitFigures::tipHoldMs);
}

void KShare19Dlg::onTipsShowUiDelayTimeout()
{
    auto *slide = new QPropertyAnimation(tipWidget, "pos", this);
    slide->setDuration(KitFigures::tipSlideMs);
    slide->setStartValue(KLiteStyle::dpiScaled(QPoint(8, 48)));
    slide->setEndValue(KLiteStyle::dpiScaled(QPoint(8, 8)));
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    // Back behind the head the tip is out of sight: hidden, it covers nothing there.
    connect(slide, &QPropertyAnimation::finished, tipWidget, &QWidget::hide);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void KShare19Dlg::onUiShowError(int code, const QString &message, const QString &richText)
{
    postMakeLinkOutcome(false, code, message);
    // Code and message are kept for onFileInfoLinkActivated(), which reports them if the user
    // follows a link in the error text.
    lastErrorCode = code;
    lastErrorMessage = message;
    // Only an error with rich text replaces the status line; with an empty one the existing text
    // and its format remain.
    if (!richText.isEmpty()) {
        fileInfo->statusLabel->setTextFormat(Qt::RichText);
        fileInfo->statusLabel->setText(richText);
    }
}

void KShare19Dlg::onUiCloseDlg()
{
    closeDialog();
}

void KShare19Dlg::onUiUpdateProgress(int percent)
{
    // Progress has no place to appear without the mask, so it is dropped then. The bounds keep a
    // value such as 103 at 100 and a negative one at 0.
    if (busyMask && busyMask->isVisible())
        progressLine->setValue(qBound(0, percent, 100));
}

// ---- ways out ----

void KShare19Dlg::onCloseBtnClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_closeclick"),
        { { QStringLiteral("status"), statusField() } });
    closeDialog();
}

void KShare19Dlg::onBackBtnClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_firend_backclick"));
    // Coming from the creation page a mask may still lie over it, so it is removed before the page
    // is shown.
    if (friendPageOrigin == ShareStateLinkNotCreated)
        busyMask->hide();
    if (friendPageOrigin == ShareStateLinkNotCreated || friendPageOrigin == ShareStateRefresh) {
        pageStack->setCurrentWidget(mainPage);
        switchShareState(ShareStateRefresh);
    }
}

void KShare19Dlg::onFeedBackBtnClicked()
{
    postEvent(QStringLiteral("orvixshare_normal_feedbackclick"),
        { { QStringLiteral("status"), statusField() } });
    feedbackUrl(QStringLiteral("marlo_%1").arg(entry));
}

// Closes the dialog when the user has logged out elsewhere. It needs a record that was read
// successfully and says so; compare showEvent(), where an unreadable record already prevents the
// start.
void KShare19Dlg::onNuboIpcLoginStatusChange()
{
    KNuboIpcLoginCache login;
    KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr();
    // A record that cannot be read at this moment (being rewritten) is no logout.
    if (proxy && proxy->getUserLoginInfo(login) && !login.isLogined)
        closeDialog();
}

// closeReported is set before close(), because close() leads to closeEvent(), which tests the same
// flag. The host thus gets sigCloseShareDialog once, whichever of closeDialog(), reject() and
// closeEvent() comes first.
void KShare19Dlg::closeDialog()
{
    if (!closeReported) {
        closeReported = true;
        emit sigCloseShareDialog();
    }
    close();
}

void KShare19Dlg::reject()
{
    // Esc and every other rejection leave the way the close button does.
    if (!closeReported) {
        closeReported = true;
        emit sigCloseShareDialog();
    }
    KShare19DragTitleDlg::reject();
}

void KShare19Dlg::closeEvent(QCloseEvent *event)
{
    if (!closeReported) {
        closeReported = true;
        emit sigCloseShareDialog();
    }
    KShare19DragTitleDlg::closeEvent(event);
}

void KShare19Dlg::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show) {
        KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr();
        KNuboIpcLoginCache login;
        // Starting needs a confirmed login: both a failed read and a logged-out record end the
        // dialog. With no proxy there is nothing to ask and the flow goes on.
        if (proxy && (!proxy->getUserLoginInfo(login) || !login.isLogined)) {
            // Queued, so that an exec() that is starting returns.
            QMetaObject::invokeMethod(this, "closeDialog", Qt::QueuedConnection);
            return;
        }
        // The dialog is shown again after each picker that had hidden it. The flag keeps these
        // later shows from restarting the flow with another query or upload.
        if (!started) {
            started = true;
            switchShareState(ShareStateStart);
        }
    }
    KShare19DragTitleDlg::showEvent(event);
}

void KShare19Dlg::resizeEvent(QResizeEvent *event)
{
    KShare19DragTitleDlg::resizeEvent(event);
    // The mask is in no layout and would keep its old size when a state changes the window's
    // height.
    layoutBusyMask();
}

// ---- contact pickers ----

void KShare19Dlg::onShowFriendPage()
{
    const bool office = isOfficeHost();
    friendDlg = new KShare19FriendDlg(office ? this : nullptr);
    const KShareLinkInfo *record = shareLogic->linkInfo();
    if (record)
        friendDlg->setLinkInfo(record);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picker takes the icon as a data URI, so the pixmap is written as PNG into memory and
    // encoded as base64; no temporary file is involved.
    fileInfo->iconPixmap.save(&buffer, "PNG");
    const QString subTitle = record && linkResultState(*record) != 2
        ? fileInfo->statusLabel->text()
        : tr("Haven't created a share yet");
    friendDlg->setFileInfo(fileInfo->nameLabel->text(), subTitle,
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    friendDlg->setOkText(
        friendPageOrigin == ShareStateLinkNotCreated ? tr("Create share") : tr("ok"));
    connect(
        friendDlg, &KShare19FriendDlg::cancelBtnClick, this, &KShare19Dlg::onFriendSelectCancel);
    connect(friendDlg, &KShare19FriendDlg::okBtnClick, this, &KShare19Dlg::onFriendSelectOk);
    connect(friendDlg, &KShare19FriendDlg::showAddContactsPage, this,
        &KShare19Dlg::onShowAddContactsPage);
    friendDlg->setBackBtnVisible(false);
    friendDlg->placeOver(geometry());
    friendDlg->show();
    if (!office)
        raiseWindow(friendDlg);
    connect(friendDlg, &KShare19FriendDlg::closeBtnClicked, this, &KShare19Dlg::onCloseBtnClicked);
    connect(friendDlg, &KShare19FriendDlg::feedBackBtnClicked, this,
        &KShare19Dlg::onFeedBackBtnClicked);
    connect(friendDlg, &QObject::destroyed, this, &KShare19Dlg::onPickerGone);
    // Comes last, when the picker has been placed over the dialog and is already on screen.
    stepBehind(friendDlg);
}

// Replaces the friend picker by the page for adding contacts, at the same spot. The friend
// picker's geometry is taken before it is closed; if there is none, the dialog's own is used.
void KShare19Dlg::onShowAddContactsPage()
{
    const bool office = isOfficeHost();
    addContactsDlg = new KAddContactsDlg(office ? this : nullptr);
    addContactsDlg->setBackBtnVisible(true);
    QRect reference = geometry();
    if (friendDlg) {
        reference = friendDlg->geometry();
        // Replaced, not gone: the dialog stays behind the new picker.
        disconnect(friendDlg, &QObject::destroyed, this, &KShare19Dlg::onPickerGone);
        friendDlg->close();
    }
    addContactsDlg->placeOver(reference);
    addContactsDlg->show();
    if (!office)
        raiseWindow(addContactsDlg);
    connect(
        addContactsDlg, &KAddContactsDlg::closeBtnClicked, this, &KShare19Dlg::onCloseBtnClicked);
    connect(addContactsDlg, &KAddContactsDlg::backBtnClicked, this,
        &KShare19Dlg::onAddContactsBackClicked);
    connect(addContactsDlg, &KAddContactsDlg::feedBackBtnClicked, this,
        &KShare19Dlg::onFeedBackBtnClicked);
    connect(addContactsDlg, &QObject::destroyed, this, &KShare19Dlg::onPickerGone);
    stepBehind(addContactsDlg);
}

void KShare19Dlg::onAddContactsBackClicked()
{
    if (addContactsDlg) {
        // Centres the dialog under the picker so that the next page opens where the user last saw
        // one. A picker at x 300 with a width of 700 has its middle at 650, and a dialog 460 wide
        // goes to 650 - 230 = 420. The hidden dialog moves first, since onShowFriendPage() takes
        // its place from geometry().
        move(addContactsDlg->x() + addContactsDlg->sizeHint().width() / 2 - width() / 2,
            addContactsDlg->y());
        disconnect(addContactsDlg, &QObject::destroyed, this, &KShare19Dlg::onPickerGone);
        addContactsDlg->close();
    }
    onShowFriendPage();
}

void KShare19Dlg::stepBehind(QWidget *)
{
    // In an office host the dialog is modal and owns the picker. Hiding a QDialog ends a running
    // exec(), so it is made fully transparent instead. The shadow is a window of its own and needs
    // the same treatment.
    if (isOfficeHost()) {
        setWindowOpacity(0);
        shadowBorder->setWindowOpacity(0);
    } else {
        hide();
    }
}

// Undoes both forms of stepBehind(): the opacity for an office host and the hidden window
// elsewhere. Each step is harmless if the other form was used, so no distinction is made.
void KShare19Dlg::restoreFromPicker()
{
    setWindowOpacity(1);
    shadowBorder->setWindowOpacity(1);
    show();
}

// The planned way back from the friend picker. The destroyed signal is disconnected before
// close(), otherwise onPickerGone() would switch the state a second time and disturb the one the
// caller is about to enter.
void KShare19Dlg::closeFriendPage()
{
    if (friendDlg) {
        move(friendDlg->x() + friendDlg->sizeHint().width() / 2 - width() / 2, friendDlg->y());
        disconnect(friendDlg, &QObject::destroyed, this, &KShare19Dlg::onPickerGone);
        friendDlg->close();
    }
    restoreFromPicker();
}

// Reached when a picker vanishes without its own buttons having handled it. If the dialog is
// itself closing it must not be shown again, hence the test of closeReported. Otherwise the mask
// is removed and the dialog returns to the place the picker was opened from.
void KShare19Dlg::onPickerGone()
{
    if (closeReported)
        return;
    restoreFromPicker();
    setBusy(false, true);
    switchShareState(
        friendPageOrigin == ShareStateRefresh ? ShareStateRefresh : ShareStateLinkNotCreated);
}

void KShare19Dlg::onFriendSelectCancel()
{
    closeFriendPage();
    headWidget->setTitle(windowTitle());
    pageStack->setCurrentWidget(mainPage);
    switchShareState(
        friendPageOrigin == ShareStateRefresh ? ShareStateRefresh : ShareStateLinkNotCreated);
}

// Applies the picker's result. No change at all leads to a refresh; with a record the members are
// edited or a members link is made; without one the document is uploaded first and shared with the
// chosen people.
void KShare19Dlg::onFriendSelectOk(
    const QStringList &removeIds, const QStringList &readIds, const QStringList &writeIds)
{
    closeFriendPage();
    if (removeIds.isEmpty() && readIds.isEmpty() && writeIds.isEmpty()) {
        pageStack->setCurrentWidget(mainPage);
        switchShareState(ShareStateRefresh);
        return;
    }
    if (!shareLogic)
        return;
    if (const KShareLinkInfo *record = shareLogic->linkInfo()) {
        // Result 2 stands for a record without a link yet: there the link is created together with
        // its members. removeIds plays no part in that case, as a new link has nobody to remove.
        const int result = linkResultState(*record);
        if (result != 2)
            shareLogic->editLinkMembers(removeIds, readIds, writeIds);
        else if (isCloud)
            shareLogic->makeMemberLink(readIds, writeIds);
        else
            shareLogic->makeMemberLinkForUploaded(readIds, writeIds);
        // The working state shows the mask until the logic reports; state 7 shows nothing.
        switchShareState(result != 2 ? ShareStateBusy : 7);
        return;
    }
    // The order of these two calls is essential. Entering the state brings up the creation page
    // and removes the mask, so the mask for the upload has to be switched on afterwards.
    switchShareState(ShareStateLinkNotCreated);
    setBusy(true, true);
    if (localFileMissing)
        shareLogic->testUpload(membersType, readIds, writeIds);
    else
        shareLogic->uploadAndShare(membersType, true, readIds, writeIds);
}

// ---- telemetry ----

void KShare19Dlg::postEvent(const QString &name, QHash<QString, QString> fields)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    KDcInfoC *dcInfo = client ? client->dcInfo() : nullptr;
    if (!dcInfo)
        return;
    fields.insert(QStringLiteral("_user_type"), client->userType());
    dcInfo->postGeneralEvent(name, fields, 0, 0, 1, true);
}

void KShare19Dlg::postMakeLinkOutcome(bool ok, int code, const QString &message)
{
    // The first outcome wins for the lifetime of the dialog: after a reported failure a later
    // success is not sent, and the reverse holds as well.
    if (makeLinkReported)
        return;
    makeLinkReported = true;
    postEvent(QStringLiteral("orvixshare_normal_makelink"),
        { { QStringLiteral("status"), ok ? QStringLiteral("true") : QStringLiteral("false") },
            { QStringLiteral("isfirst"),
                uncreatedShown ? QStringLiteral("true") : QStringLiteral("false") },
            { QStringLiteral("extension"), extension() },
            { QStringLiteral("filesize"), fileSizeText() },
            { QStringLiteral("error"), QString::number(ok ? 0 : code) },
            { QStringLiteral("errormsg"), ok ? QString() : message } });
}

// Judged by the record's address, not by the page on display: a record with an empty url still
// counts as uncreate.
QString KShare19Dlg::statusField() const
{
    const KShareLinkInfo *record = shareLogic ? shareLogic->linkInfo() : nullptr;
    return record && !record->url.isEmpty() ? QStringLiteral("created")
                                            : QStringLiteral("uncreate");
}

// Taken from the path, not the displayed name, and it is the part after the last dot: "a.tar.gz"
// gives "gz". A path without a dot in the file name gives an empty string.
QString KShare19Dlg::extension() const
{
    return QFileInfo(filePath).suffix();
}

QString KShare19Dlg::fileSizeText() const
{
    // A size of 0 or less from the caller counts as unknown, and the file on disk is asked
    // instead. QFileInfo reports 0 for a file that does not exist, so the text is then "0".
    return QString::number(fileSize >= 1 ? fileSize : QFileInfo(filePath).size());
}
