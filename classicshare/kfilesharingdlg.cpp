/*
 * Runs the share-link dialog between a logic object and its widgets. The logic reports link, file,
 * progress and messages through signals that update the widgets, while clicks send a telemetry
 * record and call back into the logic. init() has to run before the dialog is shown, because it
 * builds the logic, the widgets and their connections; the first show with a logged-in user then
 * starts the sharing after a short delay. A stacked widget switches between the link page, a
 * loading page and the settings, which are a web page or, on the intranet edition, a local widget.
 */
#include "classicshare/kfilesharingdlg.h"

#include "classicshare/kfilesharingdlgui.h"
#include "classicshare/kfilesharinglogic.h"
#include "classicshare/kshareclients.h"
#include "classicshare/ksettinglocalwidget.h"
#include "classicshare/ksettingoptionwidget.h"
#include "classicshare/ksettingwebviewbridge.h"
#include "core/hostapphelpers.h"
#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "core/uihelpers.h"
#include "hux/huxproduct.h"
#include "hux/kcmc.h"
#include "ipc/kawaitedcall.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentityservice.h"
#include "services/telemetry/kinfocollectmanager.h"
#include "services/telemetry/ksharefiledlginfocollector.h"
#include "ui/kit/kcheckboxbtn.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kiconlinkbtn.h"
#include "ui/kit/kitfigures.h"
#include "ui/kit/kprogressring.h"
#include "ui/kit/kshareshadowborder.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/kxwebview.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Counted from initUi, not from the start of an upload; see onUploadUiTimeout.
const int uploadRingDelayMs = 3000;
const int firstPageDelayMs = 100;
const int fileNameMaxWidthPx = 330;
// Serves twice: as the height of the strip at the top that starts a drag, and as the height that
// stays on screen when the dialog is dragged to the bottom.
const int dragStripPx = 34;
const int dragKeepVisiblePx = 36;
const int dragRightKeepPx = 10;
// Both tip positions are unscaled; scaledPoint converts them where they are used. The bar slides
// from the top of the dialog down to y 48, where a title 48 high ends.
const QPoint tipHiddenPos(8, 0);
const QPoint tipShownPos(8, 48);
const QString upgradeSpaceParams
    = QStringLiteral("cloud_space_disk&position=upgrade_svip&component=public&payconfig=pc_svip");
const QString upgradeAccessoryParams = QStringLiteral(
    "cloud_accessory_disk&position=upgrade_svip&component=public&payconfig=pc_svip");
const QString settingPagePath = QStringLiteral(
    "/orvix_assets/app/orvix_webviews/orvix_cloud_disk/share_setting/v2/index.html");
const QString defaultParentCookieDomain = QStringLiteral(".orvix.example");

// The fraction is cut off, not rounded: a size that scales to 10.5 becomes 10.
int scaled(int value)
{
    return int(KLiteStyle::dpiScaled(value));
}

QPoint scaledPoint(const QPoint &point)
{
    return QPoint(scaled(point.x()), scaled(point.y()));
}

// The description's texts may be the server's own: shown as text, they can add no link.
QString anchor(const QString &href, const QString &text)
{
    // The placeholders are filled in one pass, so a "%1" inside the text stays as it is. An empty
    // address becomes "#", which keeps the text a link, but one that neither link handler reacts
    // to.
    return QStringLiteral("<a href = \"%1\" style=\"text-decoration:underline\"><font "
                          "color=\"%3\">%2</font></a>")
        .arg(href.isEmpty() ? QStringLiteral("#") : href.toHtmlEscaped(), text.toHtmlEscaped(),
            QLatin1String(KitFigures::linkBlue));
}

// The text is escaped but the colour goes in as given, so callers must pass a plain colour value.
QString span(const QString &colour, const QString &text)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour, text.toHtmlEscaped());
}

// Holds pointers, not copies: the strings must outlive the object. String literals and the
// KitFigures constants do.
struct LinkButtonColours
{
    const char *normal;
    const char *hover;
    const char *pressed;
    const char *disabled;
};

const LinkButtonColours linkColours { KitFigures::bodyInk, KitFigures::linkBlue,
    KitFigures::pressedBlue, KitFigures::borderGrey };

// The background is white in all four states, so that only the text colour answers to hover, press
// and disabling.
void colourLinkButton(KIconLinkBtn *button, const LinkButtonColours &text)
{
    button->setTextColor(
        QColor(text.normal), QColor(text.hover), QColor(text.pressed), QColor(text.disabled));
    button->setBackgroundColor(QColor(KitFigures::paperWhite), QColor(KitFigures::paperWhite),
        QColor(KitFigures::paperWhite), QColor(KitFigures::paperWhite));
}

// Without an account service, available is false and the record keeps its default values. Callers
// that must tell "logged out" from "no service" have to look at both.
KNuboIpcLoginCache loginRecord(bool *available)
{
    KNuboIpcLoginCache login;
    KCloudSvrProxy *account = KNuboIpcClient::instance()->cloudSvr();
    *available = account != nullptr;
    if (account)
        account->getUserLoginInfo(login);
    return login;
}

} // namespace

KFileSharingDlg::KFileSharingDlg(QWidget *parent)
    : QDialog(parent)
    , ownerWidget(parent)
    , closeLinkCall(new KAwaitedCall(QStringLiteral("closeLinkV3"), this))
{
    // A call that is lost without a reply ends in the same tip as a refused one, so the user can
    // retry either way.
    connect(closeLinkCall, &KAwaitedCall::lost, this, &KFileSharingDlg::showCloseLinkFailed);
}

KFileSharingDlg::~KFileSharingDlg()
{
    // ui is created by a plain new in initDialog and is released only here.
    delete ui;
}

// To be called once, before the dialog is shown: each call would build another logic and another
// set of widgets and connections. The values are stored first because createLogic passes them to
// the logic's constructor.
void KFileSharingDlg::init(const QString &id, const QString &name, const QString &path,
    const QString &app, qint64 size, qint64 modifyTime, bool showSetting, qint64 tab,
    const QString &suffix)
{
    fileId = id;
    fileName = name;
    filePath = path;
    appName = app;
    fileSize = size;
    lastModifyTime = modifyTime;
    firstShowSetting = showSetting;
    tabId = tab;
    defaultSuffix = suffix;
    initDialog();
}

void KFileSharingDlg::setInfocFlag(bool flag)
{
    infocFlag = flag;
}

// Takes effect only in the first show that starts the sharing; showEvent doesn't move the dialog
// again later.
void KFileSharingDlg::setShowPosition(const QPoint &position)
{
    showPosition = position;
}

void KFileSharingDlg::initDialog()
{
    shadow = new KShareShadowBorder(this, this, false, KitFigures::shadowWidthPx);
    // Comes first because it also sets the intranet flag that is read at the end. The logic gets
    // the application and file names as the caller gave them, before the two are cut down below.
    createLogic();
    connect(this, SIGNAL(finished(int)), this, SLOT(onDlgFinished(int)));
    if (KCloudSvrProxy *account = KNuboIpcClient::instance()->cloudSvr())
        connect(account, SIGNAL(loginStatusChanged()), this, SLOT(onLoginStatusChange()));
    if (QObject *events = KNuboIpcClient::instance()->ipcEventObject())
        connect(events, SIGNAL(LoginStatusChange()), this, SLOT(onNuboIpcLoginStatusChange()));
    // Must come before appName is used for the cloud and modal checks below.
    splitAppName();
    // Falls back to the path when no name was given, and keeps only the last part:
    // "C:/docs/plan.docx" becomes "plan.docx".
    fileName = QFileInfo(fileName.isEmpty() ? filePath : fileName).fileName();
    // A file that comes with an id counts as a cloud file; only without one are the application
    // and the path asked.
    cloudFile = fileId.isEmpty() ? isCloudFile(appName, filePath) : true;
    tipsTimer.setSingleShot(true);
    connect(&tipsTimer, SIGNAL(timeout()), this, SLOT(onTipsShowUiDelayTimeout()));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The dialog deletes itself after closing, so it must be created with new, and its owner may
    // not use the pointer once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // Modal only for these host applications; for others the user can go on working beside the
    // dialog.
    setModal(isVuviroHostApp(appName));
    setWindowIcon(QIcon(hux::kcmc::support(QStringLiteral("PDFCustomProductName"))
            ? QStringLiteral(":/icons/pdf_format.ico")
            : QStringLiteral(":/icons/orvix_logo.ico")));
    ui = new KFileSharingDlgUi;
    ui->setupUi(this);
    initUi();
    // Has to follow initUi, because it hides and moves widgets that initUi makes visible.
    if (intranet)
        applyIntranetLayout();
}

// These connections are matched by their text at run time. A changed parameter list still compiles
// and only gives a warning when the connect runs, so signal, slot and the strings here must be
// changed together.
void KFileSharingDlg::connectLogic()
{
    connect(logic, SIGNAL(uiShowLightLink(QString)), this, SLOT(onUiShowLightLink(QString)));
    connect(logic, SIGNAL(uiShowFileInfo(QString, QString)), this,
        SLOT(onUiShowFileInfo(QString, QString)));
    connect(logic, SIGNAL(uiShowUploadProgress(int)), this, SLOT(onUiShowUploadProgress(int)));
    connect(logic, SIGNAL(uiShowTips(QString, int)), this, SLOT(onUiShowTips(QString, int)));
    connect(
        logic, SIGNAL(uiShowLinkPermission(QString)), this, SLOT(onUiShowLinkPermission(QString)));
    connect(logic, SIGNAL(uiShowCheckCode(QString)), this, SLOT(onUiShowCheckCode(QString)));
    connect(logic, SIGNAL(uiShowMaskWidget(bool, QString)), this,
        SLOT(onUiShowMaskWidget(bool, QString)));
    connect(logic, SIGNAL(uiShowQrCode(QPixmap)), this, SLOT(onUiShowQrCode(QPixmap)));
    connect(logic,
        SIGNAL(uiShowUrlDescription(bool, QString, QString, QString, QString, QString, QString)),
        this,
        SLOT(onUiShowUrlDescription(bool, QString, QString, QString, QString, QString, QString)));
    connect(logic, SIGNAL(sendNewShareShowInfoc()), this, SLOT(onSendNewShareShowInfoc()));
}

// The intranet flag is read before the logic is built, since it is one of the constructor's
// arguments; initDialog and onMoreClicked use the stored value later.
void KFileSharingDlg::createLogic()
{
    intranet = hux::kcmc::support(QStringLiteral("IntranetVersion"));
    logic = new KFileSharingLogic(this, fileId, fileName, filePath, appName, fileSize,
        lastModifyTime, firstShowSetting, tabId, intranet, defaultSuffix);
    connectLogic();
}

// Overwrites appName in place and fills entry, which goes into each telemetry record and into the
// feedback address.
void KFileSharingDlg::splitAppName()
{
    KFileSharingLogic::splitAppName(appName, &appName, &entry);
}

void KFileSharingDlg::initUi()
{
    connect(ui->closeBtn, SIGNAL(clicked()), this, SLOT(onCloseBtnClicked()));
    applyDpiLayout();
    tipsTimer.stop();
    ui->tipMsgWidget->move(scaledPoint(tipHiddenPos));
    ui->tipMsgWidget->hide();
    setTipsStyle(0);
    ui->progressText->setText(QStringLiteral("0%"));
    ui->progressRing->setValue(0);
    // Runs once for the dialog, whether or not anything is being uploaded by then.
    uploadUiTimer.setSingleShot(true);
    connect(&uploadUiTimer, SIGNAL(timeout()), this, SLOT(onUploadUiTimeout()));
    uploadUiTimer.start(uploadRingDelayMs);

    // A chat button appears only when its client is found on this machine. The mail button depends
    // on no such search.
    ui->sqqBtn->setVisible(findQQExe(nullptr) || findTimExe(nullptr));
    ui->sddBtn->setVisible(findDingTalkExe(nullptr));
    ui->sqwxBtn->setVisible(findWeChatWorkExe(nullptr));

    ui->checkCodeTip->hide();
    ui->passwordLink->setText(tr("make password"));
    ui->passwordLink->setEnabled(true);
    applyFonts();

    // Two spellings for the same thing: the icons carry "@2x" in their names, the background of
    // the check code tip "_2x". Both switch as soon as the scale is above 1.
    const bool highDpi = KLiteStyle::dpiScaled(1.0) > 1.0;
    const QString at2x = highDpi ? QStringLiteral("@2x") : QString();
    const QString under2x = highDpi ? QStringLiteral("_2x") : QString();
    const QString suffix = fileSuffix(fileName);

    ui->titleLogo->setText(QString());
    ui->titleLogo->setFixedSize(KLiteStyle::dpiScaledSize(16, 16));
    ui->titleLogo->setPixmap(svgPixmap(
        QStringLiteral("res:/res/kshare19/svg/16x16/logo.svg"), KLiteStyle::dpiScaledSize(16, 16)));
    ui->titleLogo->setScaledContents(true);
    const QString titleText = isDocumentSuffix(suffix) ? tr("Orvix CloudDisk - Document Sharing")
                                                       : tr("Orvix CloudDisk - File Sharing");
    ui->title->setText(titleText);
    setWindowTitle(titleText);
    ui->title->setStyleSheet(QStringLiteral("color: #191919"));

    const QSize closeSize = KLiteStyle::dpiScaledSize(16, 16);
    ui->closeBtn->setText(QString());
    ui->closeBtn->setEnabled(true);
    ui->closeBtn->setFixedSize(closeSize);
    ui->closeBtn->setIcons(
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_normal.svg"), closeSize),
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_active.svg"), closeSize),
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/16x16/close_select.svg"), closeSize));

    colourLinkButton(ui->feedBack,
        { KitFigures::hintGrey, KitFigures::hoverBlue, KitFigures::pressedBlue,
            KitFigures::borderGrey });
    connect(ui->feedBack, SIGNAL(clicked()), this, SLOT(onFeedBackClicked()));
    // One row for each share target, so that the styling and the connection below are the same for
    // all. The "%1" in the icon name takes the high-resolution suffix, and the slot is kept as the
    // string that SLOT() makes.
    const struct
    {
        KIconLinkBtn *button;
        const char *icon;
        const char *slot;
    } shareButtons[] = {
        { ui->sqqBtn, ":/res/kfilesharingdlg/icon-qq%1.png", SLOT(onShareToQQClicked()) },
        { ui->sddBtn, ":/res/kfilesharingdlg/icon-dd%1.png", SLOT(onShareToDingDingClicked()) },
        { ui->sqwxBtn, ":/res/kfilesharingdlg/icon-wechat%1.png", SLOT(onShareToQWechatClicked()) },
        { ui->smailBtn, ":/res/kfilesharingdlg/icon-email%1.png", SLOT(onShareToMainClicked()) },
    };
    for (const auto &share : shareButtons) {
        colourLinkButton(share.button, linkColours);
        share.button->setIcon(QIcon(QString::fromLatin1(share.icon).arg(at2x)));
        share.button->setIconSize(KLiteStyle::dpiScaledSize(20, 20));
        share.button->setIconMargin(scaled(10));
        share.button->setIconSpacing(scaled(8));
        connect(share.button, SIGNAL(clicked()), this, share.slot);
    }
    // The same ink in all four states: this button doesn't change colour under the pointer.
    colourLinkButton(ui->backIndexBtn,
        { KitFigures::bodyInk, KitFigures::bodyInk, KitFigures::bodyInk, KitFigures::bodyInk });
    ui->backIndexBtn->setIcon(QIcon(QStringLiteral(":/res/kfilesharingdlg/back%1.png").arg(at2x)));
    ui->backIndexBtn->setIconSize(KLiteStyle::dpiScaledSize(6, 12));
    ui->backIndexBtn->setIconMargin(0);
    ui->backIndexBtn->setIconSpacing(scaled(8));
    connect(ui->backIndexBtn, SIGNAL(clicked()), this, SLOT(onBackIndexBtnClicked()));

    colourLinkButton(ui->accessCheckBox, linkColours);
    ui->accessCheckBox->setIcons(
        QIcon(QStringLiteral(":/res/kfilesharingdlg/unselected_normal%1.png").arg(at2x)),
        QIcon(QStringLiteral(":/res/kfilesharingdlg/selected_normal%1.png").arg(at2x)));
    ui->accessCheckBox->setIconSize(KLiteStyle::dpiScaledSize(12, 12));
    ui->accessCheckBox->setIconSpacing(5);
    connect(ui->accessCheckBox, SIGNAL(checkClicked(bool)), this, SLOT(onAccessCheckClicked(bool)));

    ui->copyBtn->setTextColor(QColor(KitFigures::paperWhite), QColor(KitFigures::paperWhite),
        QColor(KitFigures::paperWhite), QColor(KitFigures::disabledInk));
    // The PDF edition has a red copy button in place of the blue one; the last colour of each set
    // is the disabled state.
    if (hux::kcmc::support(QStringLiteral("PdfFileSharingDlg")))
        ui->copyBtn->setBackgroundColor(
            QColor("#E84F45"), QColor("#EA6057"), QColor("#D0463D"), QColor("#d2d2d2"));
    else
        ui->copyBtn->setBackgroundColor(QColor(KitFigures::linkBlue), QColor(KitFigures::hoverBlue),
            QColor(KitFigures::pressedBlue), QColor(KitFigures::disabledGrey));
    ui->copyBtn->setRadius(scaled(4));
    connect(ui->copyBtn, SIGNAL(clicked()), this, SLOT(onCopyBtnClicked()));

    colourLinkButton(ui->passwordLink, linkColours);
    connect(ui->passwordLink, SIGNAL(clicked()), this, SLOT(onPasswordClicked()));
    colourLinkButton(
        ui->cancelCheckCode, { "#F2733D", "#FF9B69", "#CC5429", KitFigures::borderGrey });
    connect(ui->cancelCheckCode, SIGNAL(clicked()), this, SLOT(onCancelPasswordClicked()));
    colourLinkButton(ui->resetLink, linkColours);
    connect(ui->resetLink, SIGNAL(clicked()), this, SLOT(onResetClicked()));
    colourLinkButton(ui->moreLink, linkColours);
    connect(ui->moreLink, SIGNAL(clicked()), this, SLOT(onMoreClicked()));

    ui->backIndexBtn->hide();
    ui->title->show();
    ui->titleLogo->show();
    ui->feedBack->setVisible(!hux::kcmc::support(QStringLiteral("IntranetVersion")));
    // Exactly one of the two is made visible here: the check box for a file type that can be
    // edited through the link, otherwise the grey label in its place.
    const bool editable = supportsEditPermission(suffix);
    ui->accessCheckBox->setVisible(editable);
    ui->enEditable->setStyleSheet(
        QStringLiteral("color: %1;").arg(QLatin1String(KitFigures::hintGrey)));
    ui->enEditable->setVisible(!editable);
    // The address label has no clicked signal, so eventFilter watches its mouse presses and makes
    // a click copy the link.
    ui->fileUrl->installEventFilter(this);
    connect(ui->urlDescription, SIGNAL(linkActivated(QString)), this,
        SLOT(onUrlDescriptionLinkActivated(QString)));
    connect(ui->urlDescRetry, SIGNAL(linkActivated(QString)), this, SLOT(onUrlDescRetry(QString)));
    ui->checkCodeTip->setStyleSheet(
        QStringLiteral("#checkCodeTip { border-image: url(:/res/kfilesharingdlg/chk-bg%1.png); }")
            .arg(under2x));
    ui->progressRing->setFixedSize(KLiteStyle::dpiScaledSize(48, 48));
    ui->progressRing->setColors(QColor(KitFigures::progressBlue), QColor(KitFigures::trackGrey));
    ui->progressRing->setRingWidth(2);
    ui->progressRing->setFinishedPixmap(
        QPixmap(QStringLiteral(":/res/kfilesharingdlg/upload-success%1.png").arg(at2x)));
    // The larger animation is taken only from a scale of about 2, unlike the icons, which switch
    // above 1. At 1.5 the icons are the "@2x" ones and the animation is the plain one.
    if (!loadingMovie) {
        loadingMovie = new QMovie(
            QStringLiteral(":/res/kfilesharingdlg/loading%1.gif")
                .arg(KLiteStyle::dpiScaled(1.0) >= 1.99 ? QStringLiteral("@2x") : QString()),
            QByteArray(), this);
        ui->settingLoading->setMovie(loadingMovie);
    }
    // A placeholder that stays until the logic sends the real code to onUiShowQrCode.
    ui->qrCode->setPixmap(
        QPixmap(QStringLiteral(":/res/kfilesharingdlg/qrcode.svg"))
            .scaled(ui->qrCode->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void KFileSharingDlg::applyDpiLayout()
{
    ui->applySizes(this, [](int value) { return scaled(value); });
}

void KFileSharingDlg::applyFonts()
{
    // Starts from the widget's own font, so family and weight stay. A size in pixels grows by the
    // same scaling as the layout, where a size in points would follow the screen's own resolution
    // setting.
    const auto pixelFont = [](QWidget *widget, int pixels) {
        QFont font = widget->font();
        font.setPixelSize(scaled(pixels));
        widget->setFont(font);
    };
    for (QWidget *widget :
        std::initializer_list<QWidget *> { ui->fileModify, ui->urlDescription, ui->urlDescRetry,
            ui->accessCheckBox, ui->passwordLink, ui->resetLink, ui->moreLink, ui->sqqBtn,
            ui->sddBtn, ui->sqwxBtn, ui->smailBtn, ui->qrCodeInfo, ui->feedBack, ui->enEditable })
        pixelFont(widget, 12);
    pixelFont(ui->fileName, 16);
    pixelFont(ui->backIndexBtn, 16);
    pixelFont(ui->title, 20);
}

void KFileSharingDlg::applyIntranetLayout()
{
    // The height is the title's 48 plus the page's 260, as placed below. Equal minimum and maximum
    // sizes keep the user from resizing the dialog.
    const QSize dialogSize = KLiteStyle::dpiScaledSize(450, 308);
    setMinimumSize(dialogSize);
    setMaximumSize(dialogSize);
    resize(dialogSize);
    const auto place = [](QWidget *widget, int x, int y, int w, int h) {
        widget->setGeometry(scaled(x), scaled(y), scaled(w), scaled(h));
    };
    place(ui->stackedWidget, 0, 48, 450, 260);
    place(ui->titileWidget, 0, 0, 450, 48);
    place(ui->maskWidget, 0, 48, 450, 260);
    place(ui->tipMsgWidget, 8, 0, 434, 32);
    // Below the description line, its arrow still on the password link.
    place(ui->checkCodeTip, 245, 232, 125, 36);
    // This minimum is also the floor that onUiShowCheckCode applies when it fits the tip to a
    // code.
    ui->checkCodeTip->setMinimumSize(scaled(125), scaled(36));
    ui->checkCodeTip->layout()->setContentsMargins(scaled(12), scaled(4), scaled(12), scaled(12));
    for (QWidget *widget : std::initializer_list<QWidget *> { ui->qrCode, ui->qrCodeInfo,
             ui->sqqBtn, ui->smailBtn, ui->separatorWidget, ui->accessCheckBox })
        widget->hide();
    // Taken out of the layout as well as hidden, so that the layout no longer manages the column
    // and the link page can have the full width.
    ui->horizontalLayout_2->removeWidget(ui->bodyRightWidget);
    ui->bodyRightWidget->hide();
    // DingTalk and WeChat Work stay reachable in a row of the link page.
    auto *row = new QHBoxLayout(ui->moreTipWidget);
    row->setContentsMargins(scaled(24), 0, scaled(24), 0);
    row->setSpacing(scaled(8));
    ui->bodyRight->removeWidget(ui->sddBtn);
    ui->bodyRight->removeWidget(ui->sqwxBtn);
    // The two buttons sat in the column that has just been hidden and would have vanished with it,
    // so they move to a new parent. Changing the parent hides a widget, which is why their
    // visibility is set again at the end.
    ui->sddBtn->setParent(ui->moreTipWidget);
    ui->sqwxBtn->setParent(ui->moreTipWidget);
    row->addWidget(ui->sddBtn);
    row->addWidget(ui->sqwxBtn);
    row->addStretch();
    ui->sddBtn->setVisible(findDingTalkExe(nullptr));
    ui->sqwxBtn->setVisible(findWeChatWorkExe(nullptr));
}

void KFileSharingDlg::showEvent(QShowEvent *event)
{
    if (event->type() != QEvent::Show) {
        QDialog::showEvent(event);
        return;
    }
    bool available = false;
    const KNuboIpcLoginCache login = loginRecord(&available);
    // Without a service or a login the dialog appears but starts nothing, and shownOnce stays
    // false, so a later show can still start the sharing. Once that has happened, further shows
    // only do the default handling.
    if (!available || !login.isLogined || shownOnce) {
        QDialog::showEvent(event);
        return;
    }
    // winId() creates the native window if there is none yet, so the logic gets a real handle.
    if (logic)
        logic->setOwnerWindowId(winId());
    shownOnce = true;
    // QPoint(0, 0) is the null point and therefore means "no position given".
    if (!showPosition.isNull())
        move(showPosition);
    sendMaskInfoc();
    showFileInfo(fileName, filePath);
    // Leaves the event loop time to paint the dialog, already filled with the file's name, before
    // the sharing begins. With the dialog as receiver, the call is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(firstPageDelayMs, this, SLOT(onPrepareShowFirstPage()));
    // Passes no receiver and no slot name, so nothing here waits for an answer.
    KNuboIpcClient::instance()->asyncCall(
        QStringLiteral("activeTrayIcon"), QStringList(), nullptr, QString());
    QDialog::showEvent(event);
}

// The signal goes out before close(), while the dialog is still open. Closing a visible QDialog
// rejects it, which emits finished and so leads to onDlgFinished and the closing telemetry record.
void KFileSharingDlg::closeDialog()
{
    emit sigCloseShareDialog();
    close();
}

void KFileSharingDlg::onCloseBtnClicked()
{
    closeDialog();
}

void KFileSharingDlg::onCloseShareBtnClicked()
{
    // The logic's id is preferred because the file may have had none when init() ran. The lambda
    // holds its own copy of it.
    const QString id = logic ? logic->fileId() : fileId;
    closeLinkCall->start([this, id] {
        return KNuboIpcClient::instance()->closeLinkV3(
            id, this, QStringLiteral("onCloseLightLink"));
    });
}

void KFileSharingDlg::onCloseLightLink(bool ok, const QString &callId, KRpcResponse reply)
{
    // A reply that the waiting call doesn't accept as its own is dropped, so it can neither close
    // the dialog nor show a failure.
    if (!closeLinkCall->take(ok, callId))
        return;
    // A reply without a code counts as "0", that is success, and then ok alone decides.
    const QString code = reply.values.value(QStringLiteral("code"), QStringLiteral("0"));
    if (!ok || code != QLatin1String("0")) {
        showCloseLinkFailed();
        return;
    }
    closeDialog();
}

void KFileSharingDlg::showCloseLinkFailed()
{
    onUiShowTips(tr("Close the share link failed, please retry."), 1);
}

// This slot and the ones like it report the click before they act, so the status in the record is
// the one the user saw when clicking.
void KFileSharingDlg::onShareToQQClicked()
{
    sendClickInfoc(QStringLiteral("shareByQQ"));
    logic->shareToQQ();
}

void KFileSharingDlg::onShareToDingDingClicked()
{
    sendClickInfoc(QStringLiteral("shareByDingDing"));
    logic->shareToDingTalk();
}

void KFileSharingDlg::onShareToQWechatClicked()
{
    sendClickInfoc(QStringLiteral("shareByQWX"));
    logic->shareToWeChatWork();
}

// The slot of the mail button, in spite of "Main" in its name.
void KFileSharingDlg::onShareToMainClicked()
{
    sendClickInfoc(QStringLiteral("shareByMail"));
    logic->shareByMail();
}

void KFileSharingDlg::onCopyBtnClicked()
{
    sendClickInfoc(QStringLiteral("copyByBtn"));
    logic->copyLink();
}

// Only passes the wish on. The code, the tip and the button's text change in onUiShowCheckCode.
void KFileSharingDlg::onPasswordClicked()
{
    sendClickInfoc(QStringLiteral("setPassword"));
    logic->setCheckCode(true);
}

void KFileSharingDlg::onResetClicked()
{
    sendClickInfoc(QStringLiteral("resetLink"));
    logic->resetLink();
}

// The tip confirms the click itself. The state of the box is set from the logic's side, in
// onUiShowLinkPermission.
void KFileSharingDlg::onAccessCheckClicked(bool checked)
{
    logic->setLinkPermission(checked);
    if (checked) {
        onUiShowTips(tr("Allow friend to edit"), 0);
        sendClickInfoc(QStringLiteral("allowFriendEdit"));
    } else {
        onUiShowTips(tr("Reject friend to edit"), 1);
        sendClickInfoc(QStringLiteral("notAllowFriendEdit"));
    }
}

void KFileSharingDlg::onCancelPasswordClicked()
{
    sendClickInfoc(QStringLiteral("canclePassword"));
    logic->setCheckCode(false);
}

void KFileSharingDlg::onUrlDescriptionLinkActivated(const QString &link)
{
    // Link targets are compared in lower case, so "upgradeVip" and "upgradevip" do the same. A
    // target that matches no branch, such as the "#" of an empty address, does nothing.
    const QString target = link.toLower();
    if (target == QLatin1String("upgradevip")) {
        sendClickInfoc(QStringLiteral("upgradeVip"));
        // Which offer to open is told from the message on display: exactly this translated
        // sentence means missing space, anything else the accessory offer. The wording must
        // therefore stay equal to the one the message was made with.
        const bool space = lastDescription
            == tr("%1 space not enough,").arg(hux::product::getORVIXDriveShortName());
        KNuboIpcClient::instance()->showUpgradeVip(
            space ? upgradeSpaceParams : upgradeAccessoryParams, 0);
    } else if (target == QLatin1String("retry")) {
        sendClickInfoc(QStringLiteral("retryBtn"));
        logic->startShare();
    } else if (target == QLatin1String("reset")) {
        sendClickInfoc(QStringLiteral("resetBtn"));
        logic->resetLink();
    } else if (target == QLatin1String("authenticate")) {
        sendClickInfoc(QStringLiteral("authBtn"));
        KUserSecureIdentityService::instance()->showVerifyDialog(ownerWidget, appName, QString());
        // Written straight into the label, so lastDescription still holds the message from before.
        ui->urlDescription->setText(tr("waiting for authentication..."));
    } else if (target == QLatin1String("viewfolder")) {
        sendClickInfoc(QStringLiteral("viewFolder"));
        logic->viewFolder();
    }
}

// The second link has its own label and its own handler, which knows only "retry".
void KFileSharingDlg::onUrlDescRetry(const QString &link)
{
    if (link.compare(QLatin1String("retry"), Qt::CaseInsensitive) != 0)
        return;
    sendClickInfoc(QStringLiteral("retry"));
    logic->startShare();
}

// Undoes what the settings pages did to the title row. The check code tip isn't brought back here:
// that is left to onUiShowCheckCode, when the logic reports the link or the code again.
void KFileSharingDlg::returnToLinkPage()
{
    logic->refreshLink();
    if (loadingMovie)
        loadingMovie->stop();
    ui->stackedWidget->setCurrentWidget(ui->indexPage);
    ui->backIndexBtn->hide();
    ui->title->show();
    ui->titleLogo->show();
    ui->feedBack->setVisible(!hux::kcmc::support(QStringLiteral("IntranetVersion")));
}

void KFileSharingDlg::onBackIndexBtnClicked()
{
    returnToLinkPage();
}

void KFileSharingDlg::onFeedBackClicked()
{
    sendClickInfoc(QStringLiteral("feedBackBtn"));
    openFeedbackPage(QStringLiteral("marlo_%1").arg(entry));
}

void KFileSharingDlg::onPrepareShowFirstPage()
{
    if (logic)
        logic->startShare();
}

void KFileSharingDlg::showLink(const QString &link)
{
    // A long address is elided in the middle where it does not fit; the tooltip holds it whole.
    const QMargins margins = ui->fileUrlWidget->layout()->contentsMargins();
    const int room = ui->fileUrlWidget->width() - margins.left() - margins.right();
    const QString shown = ui->fileUrl->fontMetrics().elidedText(link, Qt::ElideMiddle, room);
    ui->fileUrl->setText(shown);
    ui->fileUrl->setToolTip(shown == link ? QString() : link);
}

void KFileSharingDlg::onUiShowLightLink(const QString &link)
{
    if (!link.isEmpty() && logic->isIdentityPending()) {
        showLink(link);
        setLinkEnabled(false);
        ui->resetLink->setEnabled(false);
        ui->moreLink->setEnabled(false);
        return;
    }
    if (!link.isEmpty()) {
        showLink(link);
        setLinkEnabled(true);
        ui->resetLink->setEnabled(true);
        ui->moreLink->setEnabled(true);
        if (firstShowSetting) {
            // Cleared before the page opens, so that a later report of the link doesn't take the
            // user to the settings again.
            firstShowSetting = false;
            showSettingLoadingPage();
            showSettingWebPage();
        }
        return;
    }
    showLink(QStringLiteral("https://"));
    setLinkEnabled(false);
    ui->resetLink->setEnabled(false);
    ui->moreLink->setEnabled(false);
}

void KFileSharingDlg::setLinkEnabled(bool on)
{
    ui->fileUrl->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(QLatin1String(on ? KitFigures::bodyInk : KitFigures::disabledInk)));
    ui->copyBtn->setEnabled(on);
    ui->accessCheckBox->setEnabled(on);
    // The password button doesn't simply follow the flag. With a link in place its state comes
    // from the check code: without a code it is enabled, with one it stays disabled and reads "had
    // password". Without a usable link it is always disabled.
    if (on && logic)
        onUiShowCheckCode(logic->checkCode());
    if (!on)
        ui->passwordLink->setEnabled(false);
    for (KIconLinkBtn *button : { ui->sqqBtn, ui->sddBtn, ui->sqwxBtn, ui->smailBtn })
        button->setEnabled(on);
}

void KFileSharingDlg::onUiShowFileInfo(const QString &name, const QString &path)
{
    fileName = name;
    filePath = path;
    showFileInfo(fileName, filePath);
}

// Called with the caller's values when the dialog first shows, and again whenever the logic
// reports a new name or path.
void KFileSharingDlg::showFileInfo(const QString &name, const QString &path)
{
    // Picks up an id the logic has received since; resetting the link and opening the settings
    // both need one.
    fileId = logic ? logic->fileId() : fileId;
    ui->resetLink->setEnabled(!fileId.isEmpty());
    ui->moreLink->setEnabled(!fileId.isEmpty());
    fileName = name;
    filePath = path;
    QString shown
        = elidedTextForWidget(ui->fileName, fileName, fileNameMaxWidthPx, Qt::ElideMiddle);
    // A name that begins in a right-to-left script gets a left-to-right mark in front, so that the
    // line is laid out from the left like the others.
    if (shown.isRightToLeft())
        shown.prepend(QChar(0x200E));
    // The time comes from the local file if it exists, otherwise from lastModifyTime in seconds
    // since 1970. A value below 1 means unknown: the name is then shown with an empty time line,
    // and an empty name leaves both labels as they were.
    const QFileInfo file(path);
    if (!path.isEmpty() && file.exists()) {
        ui->fileName->setText(shown);
        ui->fileModify->setText(lastModifyTimeText(file.lastModified()));
    } else if (lastModifyTime < 1) {
        if (!name.isEmpty()) {
            ui->fileName->setText(shown);
            ui->fileModify->clear();
        }
    } else {
        ui->fileName->setText(shown);
        ui->fileModify->setText(
            lastModifyTimeText(QDateTime::fromSecsSinceEpoch(lastModifyTime).toLocalTime()));
    }

    ui->fileIcon->setText(QString());
    QPixmap icon;
    // These two types are recognised by their ending before the shell is asked, so they get their
    // own icons even when the file exists locally.
    if (fileName.endsWith(QLatin1String(".pof"), Qt::CaseInsensitive))
        icon = QPixmap(QStringLiteral(":/icons/processon_flow.ico"));
    else if (fileName.endsWith(QLatin1String(".pom"), Qt::CaseInsensitive))
        icon = QPixmap(QStringLiteral(":/icons/processon_mind.ico"));
    else if (!path.isEmpty() && file.exists()) {
        // The file's own icon first, then the one for its extension. If no icon is found at all,
        // the label keeps its current picture.
        icon = shellIconForFile(filePath);
        if (icon.isNull())
            icon = shellIconForExtension(fileName);
    } else if (!fileName.isEmpty()) {
        icon = shellIconForExtension(fileName);
    }
    if (!icon.isNull())
        ui->fileIcon->setPixmap(
            icon.scaled(ui->fileIcon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString KFileSharingDlg::lastModifyTimeText(const QDateTime &dateTime)
{
    // Read once, so that all comparisons use the same day even around midnight.
    const QDate today = QDate::currentDate();
    QString day;
    // The nearest case wins: a file from today at 14:05 gives "Today 14:05". Yesterday is tested
    // before the year, so on 1 January a file from 31 December still reads "Yesterday"; other
    // dates show the year only when it isn't the current one.
    if (dateTime.date() == today)
        day = tr("Today ");
    else if (dateTime.date() == today.addDays(-1))
        day = tr("Yesterday ");
    else if (dateTime.date().year() == today.year())
        day = dateTime.toString(tr("MM-dd")) + QLatin1Char(' ');
    else
        day = dateTime.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ');
    return tr("last modify time : ") + day + dateTime.toString(QStringLiteral("hh:mm"));
}

void KFileSharingDlg::onUiShowMaskWidget(bool show, const QString &tips)
{
    // Remembered for infocStatus, which reports other values while the mask is up. An empty tips
    // text leaves the previous one in place.
    maskShown = show;
    ui->maskWidget->setVisible(show);
    if (!tips.isEmpty())
        ui->progressTips->setText(tips);
}

// Values outside the range are pulled in: -5 shows as "0%", and 120 fills the ring to 100. From
// 100 on the text is cleared, leaving the middle of the ring to the finished picture set in
// initUi.
void KFileSharingDlg::onUiShowUploadProgress(int percent)
{
    const int value = qMax(0, percent);
    if (value >= 100) {
        ui->progressText->clear();
        ui->progressRing->setValue(100);
        return;
    }
    ui->progressText->setText(QStringLiteral("%1%").arg(value));
    ui->progressRing->setValue(value);
}

void KFileSharingDlg::onUploadUiTimeout()
{
    ui->progressRingWidget->setVisible(true);
}

// One half of a tip's way, down or back up. After the way down, the end of the animation starts
// the hold timer, whose timeout calls this again for the way back. The animation deletes itself
// when it stops.
void KFileSharingDlg::slideTipBar(const QPoint &from, const QPoint &to, bool holdAfterwards)
{
    auto *animation = new QPropertyAnimation(ui->tipMsgWidget, "pos", this);
    animation->setDuration(KitFigures::tipSlideMs);
    animation->setStartValue(scaledPoint(from));
    animation->setEndValue(scaledPoint(to));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    if (holdAfterwards)
        connect(animation, SIGNAL(finished()), this, SLOT(onUiTipsShowAnimationFinish()));
    // Back behind the title the bar is out of sight: hidden, it covers nothing there.
    else
        connect(animation, &QPropertyAnimation::finished, ui->tipMsgWidget, &QWidget::hide);
    // Must be shown before the start, since the previous way back left the bar hidden.
    ui->tipMsgWidget->show();
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void KFileSharingDlg::onUiShowTips(const QString &text, int kind)
{
    // Otherwise the hold time of an earlier tip could run out and slide the new one away too soon.
    tipsTimer.stop();
    ui->tipMsg->setText(text);
    setTipsStyle(kind);
    slideTipBar(tipHiddenPos, tipShownPos, true);
}

void KFileSharingDlg::onUiTipsShowAnimationFinish()
{
    tipsTimer.start(KitFigures::tipHoldMs);
}

void KFileSharingDlg::onTipsShowUiDelayTimeout()
{
    slideTipBar(tipShownPos, tipHiddenPos, false);
}

// Kind 1 is the yellow warning; any other value gives the green success look.
void KFileSharingDlg::setTipsStyle(int kind)
{
    const QString suffix = KLiteStyle::dpiScaled(1.0) > 1.0 ? QStringLiteral("@2x") : QString();
    ui->tipIcon->setText(QString());
    const bool warning = kind == 1;
    const QPixmap icon(warning
            ? QStringLiteral(":/res/kfilesharingdlg/icon_caveat%1.png").arg(suffix)
            : QStringLiteral(":/res/kfilesharingdlg/icon_check%1.png").arg(suffix));
    ui->tipIcon->setPixmap(icon.scaled(KLiteStyle::dpiScaledSize(15, 15),
        Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    // The selector by name keeps the background off the widgets inside the bar.
    ui->tipMsgWidget->setStyleSheet(
        QStringLiteral("#tipMsgWidget { background-color: %1; border-radius: %2px; }")
            .arg(QLatin1String(warning ? KitFigures::warningYellow : KitFigures::successGreen))
            .arg(scaled(4)));
}

// Only "write", in any case, ticks the box; every other value, the empty one included, clears it.
void KFileSharingDlg::onUiShowLinkPermission(const QString &permission)
{
    ui->accessCheckBox->setChecked(
        permission.compare(QLatin1String("write"), Qt::CaseInsensitive) == 0);
}

void KFileSharingDlg::onUiShowQrCode(QPixmap pixmap)
{
    ui->qrCode->setPixmap(pixmap);
}

void KFileSharingDlg::onUiShowUrlDescription(bool isError, const QString &text,
    const QString &linkText, const QString &linkHref, const QString &tailText,
    const QString &link2Text, const QString &link2Href)
{
    const QString colour = QLatin1String(isError ? KitFigures::bodyInk : KitFigures::hintGrey);
    // The line is the text, then an optional link, then an optional tail. The second link goes
    // into a label of its own, so its clicks reach onUrlDescRetry.
    QString html = span(colour, text);
    if (!linkText.isEmpty())
        html += anchor(linkHref, linkText);
    if (!tailText.isEmpty())
        html += span(colour, tailText);
    ui->urlDescription->setText(html);
    // Hidden first, so that a retry link of an earlier message doesn't stay beside the new one.
    ui->urlDescRetry->hide();
    if (!link2Text.isEmpty()) {
        ui->urlDescRetry->setText(anchor(link2Href, link2Text));
        ui->urlDescRetry->show();
    }
    // Kept as plain text, before any markup: onUrlDescriptionLinkActivated compares it with a
    // translated sentence, and the show record sends it along with the address.
    lastDescription = text;
    lastDescriptionHref = linkHref;
}

// This and the shorter overloads below fill the missing parts with empty strings, which the full
// version leaves out of the line. connectLogic uses only the full signature.
void KFileSharingDlg::onUiShowUrlDescription(bool isError, const QString &text,
    const QString &linkText, const QString &linkHref, const QString &tailText,
    const QString &link2Text)
{
    onUiShowUrlDescription(isError, text, linkText, linkHref, tailText, link2Text, QString());
}

void KFileSharingDlg::onUiShowUrlDescription(bool isError, const QString &text,
    const QString &linkText, const QString &linkHref, const QString &tailText)
{
    onUiShowUrlDescription(isError, text, linkText, linkHref, tailText, QString(), QString());
}

void KFileSharingDlg::onUiShowUrlDescription(
    bool isError, const QString &text, const QString &linkText, const QString &linkHref)
{
    onUiShowUrlDescription(isError, text, linkText, linkHref, QString(), QString(), QString());
}

void KFileSharingDlg::onUiShowUrlDescription(
    bool isError, const QString &text, const QString &linkText)
{
    onUiShowUrlDescription(isError, text, linkText, QString(), QString(), QString(), QString());
}

void KFileSharingDlg::onUiShowUrlDescription(bool isError, const QString &text)
{
    onUiShowUrlDescription(isError, text, QString(), QString(), QString(), QString(), QString());
}

void KFileSharingDlg::onUiShowCheckCode(const QString &code)
{
    if (!code.isEmpty()) {
        ui->checkCode->setText(code);
        // Follows setText, because the size hint depends on the code. The tip grows with a long
        // code but doesn't shrink below its minimum size.
        ui->checkCodeTip->resize(
            ui->checkCodeTip->sizeHint().expandedTo(ui->checkCodeTip->minimumSize()));
        ui->checkCodeTip->show();
        ui->passwordLink->setText(tr("had password"));
        // A link that has a code can't be given another from this button; removing the code
        // through the cancel button comes first.
        ui->passwordLink->setEnabled(false);
        return;
    }
    ui->checkCodeTip->hide();
    ui->passwordLink->setText(tr("make password"));
    ui->passwordLink->setEnabled(true);
}

// The logic may signal this more than once, but one dialog sends a single show record.
void KFileSharingDlg::onSendNewShareShowInfoc()
{
    if (showInfocSent)
        return;
    showInfocSent = true;
    sendShowInfoc(shareChannels());
}

// Uses the same searches that decide the visibility of the chat buttons in initUi. With only
// DingTalk installed the result is "Mail|DingDing".
QString KFileSharingDlg::shareChannels() const
{
    QString channels = QStringLiteral("Mail");
    if (findQQExe(nullptr))
        channels += QStringLiteral("|QQ");
    if (findDingTalkExe(nullptr))
        channels += QStringLiteral("|DingDing");
    if (findWeChatWorkExe(nullptr))
        channels += QStringLiteral("|QWX");
    return channels;
}

void KFileSharingDlg::onDlgFinished(int)
{
    sendCloseInfoc();
}

// The settings page's own close leads back to the link page and doesn't close the dialog.
void KFileSharingDlg::onSettingJsClose()
{
    returnToLinkPage();
}

void KFileSharingDlg::onSettingJsBackToLink()
{
    returnToLinkPage();
}

// The loading page stays up until the page itself reports that its data is there, so the user
// doesn't see it half filled.
void KFileSharingDlg::onSettingJsDataReady()
{
    if (loadingMovie)
        loadingMovie->stop();
    ui->stackedWidget->setCurrentWidget(ui->settingPage);
}

// Acts only on a logout: if the record still says logged in, the dialog stays open.
void KFileSharingDlg::onLoginStatusChange()
{
    bool available = false;
    const KNuboIpcLoginCache login = loginRecord(&available);
    if (!login.isLogined)
        closeDialog();
}

// Passes the event on as a signal of the client itself, for whoever listens there.
void KFileSharingDlg::onNuboIpcLoginStatusChange()
{
    emit KNuboIpcClient::instance()->LoginStatusReady();
}

void KFileSharingDlg::onSettingBrowserCreated()
{
    setLoginCookie();
}

// Runs when the browser has been created. The same session cookie is stored twice, once for the
// parent domain, which a setting can replace, and once for the drive host, so that requests to
// either carry the login.
void KFileSharingDlg::setLoginCookie()
{
    if (!settingContainer)
        return;
    bool available = false;
    const KNuboIpcLoginCache login = loginRecord(&available);
    const QString driveUrl = domainUrl(QStringLiteral("drive"));
    QNetworkCookie cookie = sessionCookie(driveUrl, login.sessionId.toUtf8());
    cookie.setDomain(
        readPluginSetting(QStringLiteral("marlo/cloudCookieDomain"), defaultParentCookieDomain));
    settingContainer->setCookie(QUrl(driveUrl), cookie);
    cookie.setDomain(domainHost(QStringLiteral("drive")));
    settingContainer->setCookie(QUrl(driveUrl), cookie);
}

void KFileSharingDlg::onMoreClicked()
{
    sendClickInfoc(QStringLiteral("moreLink"));
    // The local page needs no download, so it opens directly, without the loading page in between.
    if (intranet) {
        showLocalSettingPage();
        return;
    }
    showSettingLoadingPage();
    showSettingWebPage();
}

void KFileSharingDlg::showSettingLoadingPage()
{
    // A tip still on display belongs to the link page, so its timer is stopped and the bar put
    // back to its starting position before the page changes.
    tipsTimer.stop();
    ui->tipMsgWidget->move(scaledPoint(tipHiddenPos));
    ui->tipMsgWidget->hide();
    setTipsStyle(0);
    if (loadingMovie)
        loadingMovie->start();
    ui->stackedWidget->setCurrentWidget(ui->settingLoadingPage);
    ui->backIndexBtn->show();
    ui->title->hide();
    ui->titleLogo->hide();
    ui->checkCodeTip->hide();
    ui->feedBack->hide();
}

void KFileSharingDlg::showSettingWebPage()
{
    const QString id = logic ? logic->fileId() : fileId;
    // The id is percent-encoded so that special characters can't break the query: "a&b" becomes
    // "a%26b".
    const QString url = domainUrlWithPath(QStringLiteral("js1pcfgcache"), settingPagePath)
        + QStringLiteral("?fileId=") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    // The browser and its bridge are built once. Later calls only give the bridge the new id,
    // before the page loads and can ask for it, and load the address again; the signals aren't
    // connected a second time.
    if (settingContainer) {
        settingBridge->setFileId(id);
        settingContainer->loadURL(pageAddress(url));
        return;
    }
    settingBridge = new KSettingWebViewBridge(
        this, createSettingContainer(QStringLiteral("kfile_sharing_dialog")));
    settingBridge->setFileId(id);
    openSettingPage(settingBridge, QStringLiteral("settingLink"), pageAddress(url));
}

// Also stores the container in the member that setLoginCookie and openSettingPage use, so it has
// to run before either of them.
KxWebViewContainer *KFileSharingDlg::createSettingContainer(const QString &name)
{
    settingContainer
        = new KxWebViewContainer(ui->webViewWidget, 0, name, 0, QStringLiteral("velmarimg"));
    return settingContainer;
}

// createBrowser comes last on purpose: the script object must be in place before the page runs,
// and browserCreated must be connected before it can be emitted, or the login cookie would not be
// set.
void KFileSharingDlg::openSettingPage(QObject *bridge, const QString &jsName, const QUrl &address)
{
    connect(bridge, SIGNAL(jsClose()), this, SLOT(onSettingJsClose()));
    connect(bridge, SIGNAL(jsBackToLink()), this, SLOT(onSettingJsBackToLink()));
    connect(bridge, SIGNAL(jsDataReady()), this, SLOT(onSettingJsDataReady()));
    settingContainer->setJavaScriptObject(jsName, bridge);
    // The container may have no view to give; then there is nothing to put into the layout.
    if (KxWebView *view = settingContainer->getWebView())
        ui->webViewWidget->layout()->addWidget(view);
    connect(settingContainer, SIGNAL(browserCreated()), this, SLOT(onSettingBrowserCreated()));
    settingContainer->createBrowser(address);
}

void KFileSharingDlg::showLocalSettingPage()
{
    tipsTimer.stop();
    ui->tipMsgWidget->move(scaledPoint(tipHiddenPos));
    ui->tipMsgWidget->hide();
    setTipsStyle(0);
    // Built on first use and kept. Adding it to the stacked widget moves it there from the
    // settings page it was created under.
    if (!localSettingWidget) {
        localSettingWidget = new KSettingLocalWidget(ui->settingPage);
        ui->stackedWidget->addWidget(localSettingWidget);
        localSettingWidget->logic = logic;
        // This signal doesn't just close the window: the slot first asks the server to close the
        // link, and the dialog goes only after a good reply.
        connect(
            localSettingWidget, SIGNAL(closeShareLinkDlg()), this, SLOT(onCloseShareBtnClicked()));
        connect(localSettingWidget->rangeRow()->combo, SIGNAL(currentIndexChanged(int)),
            localSettingWidget, SLOT(onRangeOptionClicked(int)));
        connect(localSettingWidget->periodRow()->combo, SIGNAL(currentIndexChanged(int)),
            localSettingWidget, SLOT(onPeriodOptionClicked(int)));
    }
    // Outside the block above, so the choices are brought up to date each time the page opens.
    localSettingWidget->selectCurrentOptions();
    ui->stackedWidget->setCurrentWidget(localSettingWidget);
    // Unlike the loading page, this one doesn't hide the feedback button, because the intranet
    // edition doesn't show it in the first place.
    ui->backIndexBtn->show();
    ui->title->hide();
    ui->titleLogo->hide();
    ui->checkCodeTip->hide();
}

// The status in the telemetry records. While the mask is up it is 3 if the last result came from
// an upload and 4 otherwise. Without the mask it is 0 for success, 1 for a failed upload and 2 for
// any other failure. Without a logic object the result is 4 or 2.
int KFileSharingDlg::infocStatus() const
{
    if (maskShown)
        return logic && logic->lastResultFromUpload() ? 3 : 4;
    if (logic && logic->lastResultOk())
        return 0;
    return logic && logic->lastResultFromUpload() ? 1 : 2;
}

// Sent before the sharing starts, so it carries whether the file is a cloud file in place of a
// status.
void KFileSharingDlg::sendMaskInfoc()
{
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendMaskInfo(
        currentUserId(), entry, infocFlag, cloudFile, fileName);
}

void KFileSharingDlg::sendClickInfoc(const QString &clickName)
{
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendClickInfo(
        currentUserId(), entry, infocFlag, infocStatus(), clickName, fileName);
}

void KFileSharingDlg::sendShowInfoc(const QString &channels)
{
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendShowInfo(currentUserId(), entry,
        infocFlag, infocStatus(), channels, lastDescription, lastDescriptionHref, fileName);
}

void KFileSharingDlg::sendCloseInfoc()
{
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendCloseInfo(
        currentUserId(), entry, infocFlag, infocStatus(), fileName, QString());
}

bool KFileSharingDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The state of the copy button stands for a usable link: while it is disabled, a click on the
    // address isn't taken. A press that copies is consumed here and so can't begin a drag of the
    // dialog.
    if (ui && watched == ui->fileUrl && event->type() == QEvent::MouseButtonPress
        && ui->copyBtn->isEnabled()) {
        sendClickInfoc(QStringLiteral("copyByUrl"));
        logic->copyLink();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The offset from the dialog's corner to the pointer stays fixed for the whole drag, so the dialog
// doesn't jump to the pointer. Only a press in the top strip starts one; at scale 1 that means a y
// from 0 to 33.
void KFileSharingDlg::mousePressEvent(QMouseEvent *event)
{
    dragOffset = event->globalPos() - pos();
    dragging = dragOffset.y() < scaled(dragStripPx);
    QDialog::mousePressEvent(event);
}

void KFileSharingDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging) {
        QRect area;
        // The rectangle around the usable areas of all screens, without their task bars, so the
        // dialog can be moved from one screen to another.
        for (QScreen *screen : QGuiApplication::screens())
            area = area.united(screen->availableGeometry());
        QPoint p = event->globalPos() - dragOffset;
        // Leaves the top strip visible at the lower edge, so the dialog can be caught again: with
        // an area ending at 1039 and scale 1, the corner stops at 1005.
        const int bottom = area.bottom() - scaled(dragStripPx);
        if (p.y() >= bottom) {
            p.setY(bottom);
        } else if (p.y() < area.top()) {
            p.setY(area.top());
        } else {
            // Sideways the dialog may leave the screen, except for a narrow part. With an area
            // from 0 to 1919, a width of 450 and scale 1, x can go from -414 to 1909.
            const int leftLimit = area.left() - width() + scaled(dragKeepVisiblePx);
            const int rightLimit = area.right() - dragRightKeepPx;
            if (p.x() <= leftLimit)
                p.setX(leftLimit);
            else if (p.x() >= rightLimit)
                p.setX(rightLimit);
        }
        move(p);
    }
    QDialog::mouseMoveEvent(event);
}

void KFileSharingDlg::mouseReleaseEvent(QMouseEvent *event)
{
    dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void KFileSharingDlg::keyPressEvent(QKeyEvent *event)
{
    // Handled here because QDialog's own answer to Escape would reject the dialog without emitting
    // sigCloseShareDialog.
    if (event->key() == Qt::Key_Escape) {
        closeDialog();
        return;
    }
    QDialog::keyPressEvent(event);
}
