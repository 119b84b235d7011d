/*
 * Runs a frameless window around two web views, one for the remote page and one for a local error
 * page, in a stack that shows one of them or the loading view. The dialog asks for its address
 * with mainUrlRequested and gets it through onUpdateMainUrl; the end of the load or the load timer
 * then picks the view. The view on top serves as the state: load results count only while the
 * loading view is shown. Page calls, keys and login changes arrive through slots, and several of
 * them end in close(), which also deletes the dialog.
 */
#include "ipc/kusersecureidentitydlg.h"

#include "core/hostapphelpers.h"
#include "core/loginreaders.h"
#include "core/uihelpers.h"
#include "hux/kcmc.h"
#include "hux/kprocess.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureloadingview.h"
#include "ipc/kusersecureresource.h"
#include "ipc/kxdlgtitlewidget.h"
#include "services/telemetry/kinfocollectmanager.h"
#include "services/telemetry/ksharefiledlginfocollector.h"
#include "ui/kit/kitfigures.h"
#include "ui/ksharecommondlg.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kliteshadowbordertoframelesswindow.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxcefpluginstate.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const int loadWaitMs = 6000;
const int dialogWidthPx = 450;
const int dialogHeightPx = 481;
const int shadowRadiusPx = 4;
const int shadowWidthPx = 12;
const int titleSpacingPx = 20;
// Limits for dragging, in pixels before scaling: how much of the window stays inside the bottom,
// left and right edges of the screens' area.
const int dragBottomMarginPx = 34;
const int dragLeftVisiblePx = 36;
const int dragRightMarginPx = 10;

const char applicationId[] = "velmarimg";
const char containerName[] = "kuser_secure_identity_dialog";
const char bridgeName[] = "clientAPI";

QString dialogTitle()
{
    return KUserSecureIdentityDlg::tr("Binding your phone number");
}

// An address the system browser may open: one that parses and the host's check accepts.
void openInBrowser(const QUrl &url)
{
    if (url.isValid() && hux::ksafe::KProcess::checkUrl(url.toString(QUrl::FullyEncoded)))
        QDesktopServices::openUrl(url);
}

} // namespace

KUserSecureIdentityDlg::KUserSecureIdentityDlg(QWidget *parent, const QString &name)
    : QDialog(parent)
{
    // Only the first colon splits: "app:share:top" gives the application "app" and the entry
    // "share:top".
    const int colon = name.indexOf(QLatin1Char(':'));
    hostAppName = colon < 0 ? name : name.left(colon);
    entryName = colon < 0 ? name : name.mid(colon + 1);

    setWindowIcon(QIcon(hux::kcmc::support(QStringLiteral("UseResourcePDFOnly"))
            ? QStringLiteral(":/icons/pdf_format.ico")
            : QStringLiteral(":/icons/orvix_logo.ico")));
    setWindowTitle(dialogTitle());

    KNuboIpcClient *client = KNuboIpcClient::instance();
    if (KCloudSvrProxy *account = client->cloudSvr()) {
        connect(account, &KCloudSvrProxy::loginStatusChanged, this,
            &KUserSecureIdentityDlg::onLoginStatusChange);
    }
    if (QObject *events = client->ipcEventObject())
        connect(events, SIGNAL(LoginStatusChange()), this, SLOT(onNuboIpcLoginStatusChange()));

    // The timer has to be set up before initUi, which starts it.
    loadWait.setSingleShot(true);
    loadWait.setInterval(loadWaitMs);
    connect(&loadWait, &QTimer::timeout, this, &KUserSecureIdentityDlg::onWebViewLoadWaitTimeout);
    initUi();

    // Each close() thus ends the dialog's life, so code that keeps a pointer to it must not use
    // that pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(isVuviroHostApp(hostAppName));
    // The size has to be fixed before centring, which computes the position from width() and
    // height().
    setFixedSize(KLiteStyle::dpiScaledSize(dialogWidthPx, dialogHeightPx));
    centreOnParent();

    auto *shadow = new KLiteShadowBorderToFramelessWindow(this, this, false,
        KLiteStyle::dpiScaled(shadowRadiusPx), KLiteStyle::dpiScaled(shadowWidthPx));
    shadow->setDrawPrimitive(false, QColor(0, 0, 0, KitFigures::shadowAlpha));
    shadow->registerHostPaintMethod(paintShareDialogFrame, true);
}

KUserSecureIdentityDlg::~KUserSecureIdentityDlg() = default;

QStringList KUserSecureIdentityDlg::pageMethods()
{
    return { QStringLiteral("jsAsynCall"), QStringLiteral("onSetDlgSize"),
        QStringLiteral("onCloseDlg"), QStringLiteral("onCloseBtnPressed") };
}

void KUserSecureIdentityDlg::initUi()
{
    // Made first, because initMainView and initErrorView return without building anything while it
    // is null.
    pluginState = new KxCefPluginState(this, 2, 0);
    loadingView = new KUserSecureLoadingView(this);
    titleWidget = new KxDlgTitleWidget(this);
    titleWidget->setTitle(dialogTitle());
    titleWidget->setIcon(makeSvgIcon(QStringLiteral("res:/res/marlo/svg/logo.svg")));
    connect(titleWidget, &KxDlgTitleWidget::closeBtnPressed, this,
        &KUserSecureIdentityDlg::onCloseBtnPressed);

    stack = new QStackedLayout;
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(loadingView);
    stack->setCurrentWidget(loadingView);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleWidget);
    layout->addSpacing(KLiteStyle::dpiScaled(titleSpacingPx));
    layout->addLayout(stack);

    initMainView();
    initErrorView();
    loadWait.start();
}

KxWebViewContainer *KUserSecureIdentityDlg::newContainer()
{
    KxWebViewContainer *container = createWebViewContainer();
    // Both web views get the bridge, so the error page can call the same methods as the remote
    // page, for instance to ask for a reload.
    container->setJavaScriptObject(QLatin1String(bridgeName), this, pageMethods());
    return container;
}

KxWebViewContainer *KUserSecureIdentityDlg::createWebViewContainer()
{
    return new KxWebViewContainer(
        this, 0, QLatin1String(containerName), 0, QLatin1String(applicationId));
}

void KUserSecureIdentityDlg::initMainView()
{
    // Also called after a crash of the page's process; mainView must be null by then, or no new
    // view is built.
    if (mainView || !pluginState)
        return;
    mainView = newContainer();
    mainView->setPopupPolicy(true, true, this);
    const auto unique = Qt::UniqueConnection;
    connect(mainView, &KxWebViewContainer::loadFinished, this,
        &KUserSecureIdentityDlg::onWebViewLoadFinished, unique);
    connect(mainView, &KxWebViewContainer::chromeWidgetWinMessage, this,
        &KUserSecureIdentityDlg::onWebViewChromeWinMsg, unique);
    connect(mainView, &KxWebViewContainer::renderProcAbnormalTerminate, this,
        &KUserSecureIdentityDlg::onWebViewAbnormalTerminate, unique);
    connect(mainView, &KxWebViewContainer::linkClicked, this,
        &KUserSecureIdentityDlg::onLinkClickedEvent, unique);
    connect(mainView, &KxWebViewContainer::cefPopupWindow, this,
        &KUserSecureIdentityDlg::onLinkClickedEvent, unique);
    if (QWidget *view = mainView->getWebView())
        stack->addWidget(view);
    // Put off to the next turn of the event loop: during construction no one can be connected to
    // the new dialog's signal yet, and an address asked for now would never come.
    QTimer::singleShot(0, this, &KUserSecureIdentityDlg::mainUrlRequested);
}

void KUserSecureIdentityDlg::initErrorView()
{
    if (errorView || !pluginState)
        return;
    errorView = newContainer();
    if (QWidget *view = errorView->getWebView())
        stack->addWidget(view);
    // Loaded at once, behind the loading view, so that the page is at hand when the network is
    // not.
    errorView->createBrowser(QUrl::fromLocalFile(KUserSecureResource::instance()->errorPagePath()));
}

QWidget *KUserSecureIdentityDlg::shownView() const
{
    return stack->currentWidget();
}

QWidget *KUserSecureIdentityDlg::loadingWidget() const
{
    return loadingView;
}

void KUserSecureIdentityDlg::showView(QWidget *view)
{
    if (view)
        stack->setCurrentWidget(view);
}

void KUserSecureIdentityDlg::resetTitle()
{
    titleWidget->setTitle(dialogTitle());
}

void KUserSecureIdentityDlg::centreOnParent()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    // Halves are rounded up: an owner of 1001 by 700 at (100, 50) has its centre at (601, 400),
    // and a dialog of 450 by 481 then goes to (376, 159) before the screen check.
    const QPoint ownerCentre
        = owner->mapToGlobal(QPoint(qRound(owner->width() / 2.0), qRound(owner->height() / 2.0)));
    const QPoint topLeft = ownerCentre - QPoint(qRound(width() / 2.0), qRound(height() / 2.0));
    // A parent near a screen's edge would put the title and its close button off the screens.
    move(keepOnScreens(QRect(topLeft, size())));
}

void KUserSecureIdentityDlg::jsAsynCall(QString text)
{
    // Text that is not a JSON object gives an empty object here, so it fails the test for a method
    // name and is ignored, as are unknown names.
    const QJsonObject call = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue method = call.value(QStringLiteral("method"));
    if (!method.isString())
        return;
    const QString name = method.toString();
    if (name == QLatin1String("reloadPage")) {
        onWebViewReloadPage();
    } else if (name == QLatin1String("jsGotoUrl")) {
        const QJsonValue url = call.value(QStringLiteral("url"));
        if (url.isString())
            openInBrowser(QUrl(url.toString()));
    } else if (name == QLatin1String("identityFinish")) {
        // The report and the signal go out before close(), while the dialog is certain to exist.
        resetTitle();
        sendIdentityInfo(true, 0);
        emit identityFinished();
        if (mainView)
            mainView->stopLoad();
        close();
    } else if (name == QLatin1String("jsCloseWindow")) {
        // Closing this way sends no report and no identityFinished, unlike the title's close
        // button.
        if (mainView)
            mainView->stopLoad();
        close();
    }
}

void KUserSecureIdentityDlg::onCloseDlg()
{
    close();
}

void KUserSecureIdentityDlg::onSetDlgSize(QSize size)
{
    // A page's size below one pixel would leave no window to show.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The page gives its size unscaled, and the window grows around its top left corner, so it is
    // centred again.
    setFixedSize(KLiteStyle::dpiScaledSize(size));
    centreOnParent();
}

void KUserSecureIdentityDlg::onUpdateMainUrl(QString url)
{
    // Cleared even when the address turns out unusable; the loading view then stays until the load
    // timer brings the error page.
    loadFailed = false;
    if (url.isEmpty() || !mainView)
        return;
    const QUrl address(url, QUrl::TolerantMode);
    // An address such as "about:blank" parses but has neither a host nor a local file, so it is
    // dropped.
    if (!address.isValid() || (address.host().isEmpty() && !address.isLocalFile()))
        return;
    // A container needs createBrowser for its first address and takes later ones with loadURL. The
    // flag belongs to the current container and is reset when a crash replaces it.
    if (!mainLoaded) {
        mainLoaded = true;
        mainView->createBrowser(address);
    } else {
        mainView->loadURL(address);
    }
}

void KUserSecureIdentityDlg::onCloseBtnPressed()
{
    // The number tells the two ways of giving up apart: 1 when the last load had failed, 0 when
    // the user closed a page that was loading or shown.
    sendIdentityInfo(false, loadFailed ? 1 : 0);
    emit identityFinished();
    close();
}

void KUserSecureIdentityDlg::onWebViewLoadFinished(bool ok)
{
    // Later navigation inside the shown page, or a load that ends after the time-out, must not
    // switch views. The timer is not stopped on success; its handler makes the same test and then
    // does nothing.
    if (stack->currentWidget() != loadingView)
        return;
    if (!ok) {
        onWebViewLoadFailed();
        return;
    }
    // Uses the "$" function of the page itself to take the border off its main block before the
    // page is shown.
    mainView->runJavaScript(QStringLiteral("$('.main').css(\"border\", \"none\")"));
    resetTitle();
    showView(mainView->getWebView());
}

void KUserSecureIdentityDlg::onWebViewLoadFailed()
{
    if (!errorView)
        return;
    loadFailed = true;
    resetTitle();
    showView(errorView->getWebView());
}

void KUserSecureIdentityDlg::onWebViewLoadWaitTimeout()
{
    if (stack->currentWidget() != loadingView)
        return;
    if (mainView) {
        // stopLoad may report an ended load at once; blocked, that report cannot run the failure
        // path a second time. The blocker ends with this block, so the view can signal again for a
        // reload.
        const QSignalBlocker blocker(mainView);
        mainView->stopLoad();
    }
    onWebViewLoadFailed();
}

void KUserSecureIdentityDlg::onWebViewReloadPage()
{
    // While a load is under way a reload is refused, so repeated F5 presses neither extend the
    // wait nor ask for more addresses.
    if (!mainView || stack->currentWidget() == loadingView)
        return;
    // Stopped while another view is still on top, so an end of load reported at once is ignored by
    // onWebViewLoadFinished. The address is then asked for anew instead of loading the old one
    // again.
    mainView->stopLoad();
    resetTitle();
    showView(loadingView);
    QTimer::singleShot(0, this, &KUserSecureIdentityDlg::mainUrlRequested);
    loadWait.start();
}

void KUserSecureIdentityDlg::onWebViewChromeWinMsg(
    unsigned int window, unsigned int message, unsigned int key, unsigned int extra)
{
    Q_UNUSED(window);
    Q_UNUSED(extra);
    // Keys pressed inside the web view arrive as window messages and not as Qt key events, so
    // Escape and F5 are handled here as well. Acting on key-up gives one action per press, even
    // with the key held down.
    if (message != KitFigures::keyUpMessage)
        return;
    if (key == KitFigures::escapeKey) {
        if (mainView)
            mainView->stopLoad();
        close();
    } else if (key == KitFigures::f5Key) {
        onWebViewReloadPage();
    }
}

void KUserSecureIdentityDlg::onWebViewAbnormalTerminate(
    KxWebViewRenderProcessAbnormalTermination status)
{
    Q_UNUSED(status);
    if (!mainView)
        return;
    KxWebViewContainer *crashed = mainView;
    // Cut off first, so that nothing the dying view still emits reaches the dialog while its
    // successor is being built.
    disconnect(crashed, nullptr, this, nullptr);
    crashed->stopLoad();
    resetTitle();
    // The loading view goes on top before the old view leaves the stack; otherwise the stack would
    // choose the next view itself.
    showView(loadingView);
    // The error view stays in the stack: it is not built again, and a later time-out shows it.
    if (QWidget *view = crashed->getWebView())
        stack->removeWidget(view);
    loadWait.start();
    // This slot runs inside a signal of the crashed container, so it cannot be deleted on the
    // spot. Clearing mainView and mainLoaded lets initMainView build a new one and ask for an
    // address again.
    crashed->deleteLater();
    mainView = nullptr;
    mainLoaded = false;
    initMainView();
}

void KUserSecureIdentityDlg::onLinkClickedEvent(const KxWebViewClickedContext &context)
{
    openInBrowser(context.url);
}

void KUserSecureIdentityDlg::onOtherShareDlgNeedShow()
{
    close();
}

void KUserSecureIdentityDlg::onLoginStatusChange()
{
    KNuboIpcLoginCache record;
    KCloudSvrProxy *account = KNuboIpcClient::instance()->cloudSvr();
    // A change that leaves someone logged in keeps the dialog open; it closes when there is no
    // account object, no record or no login.
    if (!account || !account->getUserLoginInfo(record) || !record.isLogined)
        close();
}

void KUserSecureIdentityDlg::onNuboIpcLoginStatusChange()
{
    // Passes the event of the IPC library on as the client's own signal, for listeners that know
    // only the client.
    emit KNuboIpcClient::instance()->LoginStatusReady();
}

void KUserSecureIdentityDlg::sendIdentityInfo(bool finished, int number)
{
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendIdentityInfo(
        currentUserId(), entryName, finished, number);
}

void KUserSecureIdentityDlg::mousePressEvent(QMouseEvent *event)
{
    dragging = true;
    // The grab point relative to the window's corner; subtracting it in mouseMoveEvent keeps the
    // same spot under the cursor.
    dragOffset = event->globalPos() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void KUserSecureIdentityDlg::mouseReleaseEvent(QMouseEvent *event)
{
    dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void KUserSecureIdentityDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QRect area = screensAvailableArea();
    QPoint topLeft = event->globalPos() - dragOffset;
    const int lowest = area.top() + area.height() - KLiteStyle::dpiScaled(dragBottomMarginPx);
    if (topLeft.y() >= lowest) {
        topLeft.setY(lowest);
    } else if (topLeft.y() < area.top()) {
        topLeft.setY(area.top());
    } else {
        // At 100 percent, with an area 1920 wide from 0 and a dialog 450 wide, x stays between 0 -
        // 450 + 36 = -414 and 1920 - 10 = 1910, so a strip to grab is left on either side.
        const int leftmost = area.left() - width() + KLiteStyle::dpiScaled(dragLeftVisiblePx);
        const int rightmost = area.left() + area.width() - KLiteStyle::dpiScaled(dragRightMarginPx);
        topLeft.setX(qBound(leftmost, topLeft.x(), rightmost));
    }
    move(topLeft);
}

void KUserSecureIdentityDlg::keyReleaseEvent(QKeyEvent *event)
{
    // Reached when a Qt widget has the focus instead of the page. Escape needs no branch, as
    // QDialog already handles it on key press.
    if (event->key() == Qt::Key_F5) {
        onWebViewReloadPage();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void KUserSecureIdentityDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
