/*
 * Hosts a web page in a frameless dialog with a shadow, and covers loading, failure, crashes and
 * closing. The container, loading widget and stacked layout are built either in the constructor or
 * later through initWebViewContainer, so methods check them for null. loadUrl raises the loading
 * widget and starts its timeout; onLoadFinished, reached by the container's signal or by that
 * timeout, switches to the page or an error page. setVisible is the gate for real shows and runs
 * init before the first one, while showOffScreen goes around it to warm up the window.
 */
#include "ui/ksharecommondlg.h"

#include "core/hostapphelpers.h"
#include "core/pageurls.h"
#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "ui/kcommonloadingwidget.h"
#include "ui/kit/kitfigures.h"
#include "ui/uilog.h"
#include "webshare/kpreloadcefcontainermgr.h"
#include "win/namedmutex.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kliteshadowbordertoframelesswindow.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QStackedLayout>
#include <QTimer>
#include <QUrlQuery>
#include <QWindow>

namespace {

// A load that takes longer than this is handled as a failed one.
const int loadTimeoutMsec = 15000;
const int maxBrowserRecreations = 4;
// Long enough for the page's first frame after the view is shown.
const int offScreenShowMs = 300;
// Far outside any screen, within the display's 16-bit coordinates.
const QPoint offScreenPosition(-20000, -20000);

void logInfo(const QString &text)
{
    KxLoggerLite::writeInfo(ui::logTag, text);
}

} // namespace

// Called back by the shadow, so its parameters follow what registerHostPaintMethod expects; the
// flag does not change the drawing.
void paintShareDialogFrame(QPainter &painter, const QRect &rect, int radius, bool flag)
{
    Q_UNUSED(flag);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
}

KLiteShadowBorderToFramelessWindow *createShareDialogShadow(QWidget *dialog)
{
    auto *shadow = new KLiteShadowBorderToFramelessWindow(
        dialog, dialog, false, KLiteStyle::dpiScaled(4), KLiteStyle::dpiScaled(20));
    shadow->setDrawPrimitive(false, QColor(0, 0, 0, KitFigures::shadowAlpha));
    shadow->registerHostPaintMethod(paintShareDialogFrame, true);
    return shadow;
}

// With deferWebView set, only the login connection, icon and shadow are made here. The container,
// loading widget and layout then wait for initWebViewContainer or setUpWebViewContainer.
KShareCommonDlg::KShareCommonDlg(QWidget *parent, const KShareFileInfo &fileInfo, bool deferWebView)
    : QDialog(parent, Qt::FramelessWindowHint)
    , shareFileInfo(fileInfo)
    , deferWebView(deferWebView)
{
    // A logout while the dialog is open must close it, see onLoginStatusChange. The account object
    // can be null, and then no login change is followed.
    if (KCloudSvrProxy *account = KNuboIpcClient::instance()->cloudSvr()) {
        connect(account, &KCloudSvrProxy::loginStatusChanged, this,
            &KShareCommonDlg::onLoginStatusChange);
    }

    setWindowIcon(QIcon(hux::kcmc::support(QStringLiteral("UseResourcePDFOnly"))
            ? QStringLiteral(":/icons/pdf_format.ico")
            : QStringLiteral(":/icons/orvix_logo.ico")));

    shadow = createShareDialogShadow(this);

    if (deferWebView)
        return;

    container = createContainer();
    connectContainer();
    createLoadingWidget();

    stackedLayout = new QStackedLayout(this);
    // Without a view the layout stays empty. Otherwise the view is in front until loadUrl brings
    // up the loading widget.
    if (QWidget *view = container->getWebView()) {
        stackedLayout->setContentsMargins(0, 0, 0, 0);
        stackedLayout->setSpacing(0);
        stackedLayout->addWidget(view);
        stackedLayout->addWidget(loadingWidget);
        stackedLayout->setCurrentWidget(view);
    }
}

KShareCommonDlg::~KShareCommonDlg()
{
    logInfo(QStringLiteral("KShareCommonDlg::~KShareCommonDlg() objectName:%1").arg(objectName()));
}

KxWebViewContainer *KShareCommonDlg::createContainer()
{
    return new KxWebViewContainer(
        this, 0, QStringLiteral("kshare_common_dialog"), 0, QStringLiteral("velmarimg"));
}

// Call this before the browser is created or a page is loaded, or the first signals would be
// missed. It must run once per container, since a second run would call each slot twice.
void KShareCommonDlg::connectContainer()
{
    connect(
        container, &KxWebViewContainer::browserCreated, this, &KShareCommonDlg::onBrowserCreated);
    connect(container, &KxWebViewContainer::loadFinished, this, &KShareCommonDlg::onLoadFinished);
    connect(container, &KxWebViewContainer::loadStart, this, &KShareCommonDlg::onLoadStart);
    connect(container, &KxWebViewContainer::chromeWidgetWinMessage, this,
        &KShareCommonDlg::onChromeWidgetWinMessage);
    connect(container, &KxWebViewContainer::renderProcAbnormalTerminate, this,
        &KShareCommonDlg::onWebViewAbnormalTerminate);
    container->setFocusPolicy(0);
    container->setAccessControlAllowAllOrigin(true);
}

void KShareCommonDlg::createLoadingWidget()
{
    loadingWidget = new KCommonLoadingWidget(this);
    connect(loadingWidget, &KCommonLoadingWidget::sigTimeout, this, &KShareCommonDlg::onTimeout);
    // The countdown starts here, before any load is requested, and each loadUrl starts it afresh.
    loadingWidget->restartTimeout(loadTimeoutMsec);
}

// Builds the deferred part with a container from the pool. Does nothing when a container exists
// already; without a pool the dialog stays as it was and a later call can try again.
void KShareCommonDlg::initWebViewContainer()
{
    if (container)
        return;
    KPreloadCefContainerMgr *pool = KPreloadCefContainerMgr::instance();
    if (!pool)
        return;
    setUpWebViewContainer(pool->takeSharePageContainer(this));
}

// Accepts null and then creates a container of its own. A container that came from elsewhere is
// made a child of the dialog, so it is destroyed with it.
void KShareCommonDlg::setUpWebViewContainer(KxWebViewContainer *taken)
{
    if (container)
        return;
    container = taken ? taken : createContainer();
    if (container->parent() != this)
        container->setParent(this);
    connectContainer();
    createLoadingWidget();
    // A prepared page that already finished loading sends no further load signal to wait for.
    if (taken && container->isBrowserCreated() && !container->isLoading())
        loadingWidget->stopTimeout();

    stackedLayout = new QStackedLayout(this);
    stackedLayout->setContentsMargins(0, 0, 0, 0);
    stackedLayout->setSpacing(0);
    // Added first, so it is the current widget and stays so if the container has no view.
    stackedLayout->addWidget(loadingWidget);
    if (QWidget *view = container->getWebView()) {
        stackedLayout->addWidget(view);
        stackedLayout->setCurrentWidget(view);
    }
}

KxWebViewContainer *KShareCommonDlg::webViewContainer() const
{
    return container;
}

KShareFileInfo KShareCommonDlg::fileInfo() const
{
    return shareFileInfo;
}

// Only stores the record; a page already loaded is not loaded again.
void KShareCommonDlg::setFileInfo(const KShareFileInfo &fileInfo)
{
    shareFileInfo = fileInfo;
}

QString KShareCommonDlg::errorMsg() const
{
    return errorText;
}

// Decides whether showDlg blocks.
bool KShareCommonDlg::isFromVuviroHost() const
{
    return isVuviroHostApp(shareFileInfo.appName);
}

// The shadow has a window opacity of its own, so both must be set together or the shadow would
// stay behind alone.
void KShareCommonDlg::setDlgVisible(bool visible)
{
    setVisible(visible);
    const qreal opacity = visible ? 1.0 : 0.0;
    setWindowOpacity(opacity);
    if (shadow)
        shadow->setWindowOpacity(opacity);
}

void KShareCommonDlg::moveToScreenCenter(QWidget *widget)
{
    if (!widget || !QApplication::desktop() || !QGuiApplication::primaryScreen())
        return;
    // Resizes to the size hint first, so the position is computed from the final size.
    widget->adjustSize();
    // The default screen's geometry, as QDesktopWidget::screenGeometry(-1) gives it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    widget->move((screen.width() - widget->width()) / 2, (screen.height() - widget->height()) / 2);
}

// show(), hide(), exec() and done() all end up here. An off-screen show is ended first, because Qt
// takes a show of an already visible dialog as nothing to do and it would stay far outside the
// screens. init runs once, just before the first real show, and each show allows one new close.
void KShareCommonDlg::setVisible(bool visible)
{
    if (shownOffScreen)
        endOffScreenShow();
    if (visible && !initialized) {
        initialized = true;
        init();
    }
    if (visible)
        closeStarted = false;
    // QDialog's own operation: hiding through it is what ends a running exec().
    QDialog::setVisible(visible);
}

// Maps the dialog briefly where nobody sees it, so its native window exists before the first real
// show. Does nothing on a visible dialog. Position, placement mark and opacity are saved here and
// put back by endOffScreenShow.
void KShareCommonDlg::showOffScreen()
{
    if (isVisible())
        return;
    shownOffScreen = true;
    placeBeforeOffScreen = pos();
    // move() sets this mark, and QDialog skips its own centring when it is set, so the earlier
    // value must be remembered.
    placedBeforeOffScreen = testAttribute(Qt::WA_Moved);
    opacityBeforeOffScreen = windowOpacity();
    // Mapped for real, so that the display's surface exists too, but outside every screen, where
    // no window manager moves it and no compositor shows it.
    setWindowFlag(Qt::BypassWindowManagerHint, true);
    setWindowOpacity(0.0);
    move(offScreenPosition);
    // Not through setVisible: the subclass's set-up waits for the first real show.
    QDialog::setVisible(true);
    // The shadow casts none outside the screens; its window and rings are made now all the same.
    if (shadow)
        shadow->prepare();
    // A real show or hide may have ended the off-screen show before the timer fires; the flag
    // keeps it from hiding the dialog then.
    QTimer::singleShot(offScreenShowMs, this, [this] {
        if (shownOffScreen)
            endOffScreenShow();
    });
}

bool KShareCommonDlg::isShownOffScreen() const
{
    return shownOffScreen;
}

void KShareCommonDlg::endOffScreenShow()
{
    // Cleared first, so setVisible no longer takes the dialog for an off-screen one.
    shownOffScreen = false;
    // Calls QDialog directly to stay clear of the override. The hide comes before the flag,
    // position and opacity are restored, so none of these changes is seen on a screen.
    QDialog::setVisible(false);
    setWindowFlag(Qt::BypassWindowManagerHint, false);
    move(placeBeforeOffScreen);
    // A hidden widget's move stays with the widget; its native window, still off-screen,
    // would be shown there by a show that does not move the dialog again.
    if (QWindow *window = windowHandle())
        window->setPosition(placeBeforeOffScreen);
    // A dialog never placed by anyone is still centred on its parent at its first real show.
    setAttribute(Qt::WA_Moved, placedBeforeOffScreen);
    setWindowOpacity(opacityBeforeOffScreen);
}

// The loading widget comes up even when there is no container yet. With a started browser, an
// empty url means pageUrl(). Without one, at first or after a crash, createBrowser makes the
// browser and gives it pageUrl() in one step.
void KShareCommonDlg::loadUrl(const QString &url)
{
    if (loadingWidget) {
        loadingWidget->restartTimeout(loadTimeoutMsec);
        if (stackedLayout)
            stackedLayout->setCurrentWidget(loadingWidget);
    }
    if (!container)
        return;
    if (browserStarted) {
        container->loadURL(pageAddress(url.isEmpty() ? pageUrl() : url));
        return;
    }
    container->createBrowser(pageAddress(pageUrl()), 1, 0, false);
    browserStarted = true;
}

// The load starts before the dialog appears, so the loading widget is what shows first. The return
// value is that of exec() in the host, 0 after Escape and 1 after onCloseShareDlg; elsewhere it is
// 0 at once.
int KShareCommonDlg::showDlg()
{
    loadUrl(QString());
    setVisible(true);
    // onHideDlg and setDlgVisible(false) leave both opacities at 0; without this a dialog shown
    // again would be invisible.
    setWindowOpacity(1.0);
    if (shadow)
        shadow->setWindowOpacity(1.0);
    if (isFromVuviroHost())
        return exec();
    show();
    return 0;
}

// Does nothing here and leaves the stored record alone; an override decides what an update means.
void KShareCommonDlg::updateFileInfo(const KShareFileInfo &fileInfo)
{
    Q_UNUSED(fileInfo);
}

// Empty means no error page of its own; onLoadFinished then uses the common one, but only after a
// renderer crash.
QString KShareCommonDlg::errorPagePath()
{
    return QString();
}

void KShareCommonDlg::onLoadStart()
{
    if (container) {
        logInfo(QStringLiteral("KShareCommonDlg::onLoadStart url:%1")
                    .arg(container->getMainFrameLoadedUrl().toString()));
    }
}

void KShareCommonDlg::onBrowserCreated()
{
    logInfo(QStringLiteral("KShareCommonDlg::onBrowserCreated"));
    // Set before the page has finished and again after each successful load.
    if (container)
        setWebSessionCookies(container);
}

void KShareCommonDlg::showWebView()
{
    if (stackedLayout && container && container->getWebView())
        stackedLayout->setCurrentWidget(container->getWebView());
}

// Also the end of a timeout, which arrives as ok false. The order matters: the countdown stops
// first, then the page or error page is chosen, and the view gets the focus last.
void KShareCommonDlg::onLoadFinished(bool ok)
{
    logInfo(QStringLiteral("KShareCommonDlg::onLoadFinished bsucceed:%1 ").arg(ok ? 1 : 0));
    if (!container || !stackedLayout)
        return;
    // A countdown left running would fire later and replace a page that loaded well with an error.
    if (loadingWidget && loadingWidget->isTimeoutActive())
        loadingWidget->stopTimeout();

    if (ok) {
        showWebView();
        setWebSessionCookies(container);
    } else {
        // The existence of this named mutex is the sign that the network is offline; it only
        // selects the message text.
        const bool offline
            = win::namedMutexExists(QStringLiteral("__#_NUBO_NET_WORK_OFFLINE_KEY_#__"));
        errorText = offline ? tr("network error") : tr("service error");
        // The dialog's own page is preferred if the file exists, then the common page after a
        // crash. With neither, the view is shown as it is. The error page goes straight to the
        // container, not through loadUrl, so neither the loading widget nor a new countdown
        // starts.
        const QString errorPage = errorPagePath();
        QUrl errorAddress;
        if (!errorPage.isEmpty() && QFileInfo::exists(errorPage))
            errorAddress = pageAddress(errorPage);
        else if (renderCrashed)
            errorAddress = crashErrorAddress();
        // An error page that fails itself is not loaded again, or the failures would loop.
        if (!errorAddress.isEmpty() && container->loadedUrl() != errorAddress)
            container->loadURL(errorAddress);
        showWebView();
    }
    container->focusInWebView(true);
}

QUrl KShareCommonDlg::crashErrorAddress()
{
    // Without an error page of its own, a dialog whose page did not come back after a renderer
    // crash would stay dead: the common error page's retry loads the page again.
    const QString commonPage
        = localPagePath(QStringLiteral("mui/default/res/common/web/networkError.html"));
    // An empty address tells onLoadFinished to load nothing.
    if (!QFileInfo::exists(commonPage))
        return QUrl();
    QUrl address = QUrl::fromLocalFile(commonPage);
    QUrlQuery query;
    // Carries the address of the dialog's normal page, not of the one that failed, fully encoded
    // for use as a query value.
    query.addQueryItem(
        QStringLiteral("retry"), pageAddress(pageUrl()).toString(QUrl::FullyEncoded));
    address.setQuery(query);
    return address;
}

// A page that never answers is handled like one that failed.
void KShareCommonDlg::onTimeout()
{
    onLoadFinished(false);
}

void KShareCommonDlg::onWebViewAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination status)
{
    Q_UNUSED(status);
    // Makes loadUrl create a new browser, as the crashed one cannot take another address.
    browserStarted = false;
    renderCrashed = true;
    // Compared before it is raised: with the limit of 4, crashes one to four each bring a new
    // browser and the fifth closes the dialog, which stops an endless crash loop.
    if (crashCount >= maxBrowserRecreations) {
        close();
        return;
    }
    loadUrl(QString());
    ++crashCount;
}

// With the focus in the page, keys reach the browser's window instead of the dialog, so Escape is
// picked up from its messages. It ends the dialog with 0, unlike the 1 of onCloseShareDlg, and
// without sigCloseShareDialog.
void KShareCommonDlg::onChromeWidgetWinMessage(
    unsigned int window, unsigned int message, unsigned int key, unsigned int extra)
{
    Q_UNUSED(window);
    Q_UNUSED(extra);
    if (message == KitFigures::keyUpMessage && key == KitFigures::escapeKey)
        done(0);
}

void KShareCommonDlg::onLoginStatusChange()
{
    KCloudSvrProxy *account = KNuboIpcClient::instance()->cloudSvr();
    if (!account)
        return;
    // The signal does not say which way the status went, so it is read afresh; a login keeps the
    // dialog open, and only a logged out state ends it.
    KNuboIpcLoginCache login;
    account->getUserLoginInfo(login);
    if (!login.isLogined)
        done(1);
}

// Returns true for the first close after a show and false until setVisible(true) resets the mark.
// This keeps a receiver of sigCloseShareDialog that asks for a close again from starting a second
// one.
bool KShareCommonDlg::beginClose()
{
    if (closeStarted)
        return false;
    closeStarted = true;
    return true;
}

void KShareCommonDlg::onCloseShareDlg()
{
    if (!beginClose())
        return;
    // Emitted before done, so directly connected receivers run before exec() returns.
    emit sigCloseShareDialog();
    done(1);
}

void KShareCommonDlg::onBackToLastDialog()
{
    emit sigBackToLastDialog();
}

// Takes unscaled sizes and compares after scaling, so a request for the present size moves
// nothing. A zero in either size is ignored.
void KShareCommonDlg::onChangeDlgSize(int width, int height)
{
    if (width == 0 || height == 0)
        return;
    const QSize newSize(KLiteStyle::dpiScaled(width), KLiteStyle::dpiScaled(height));
    // Read before setFixedSize, which changes the geometry.
    const QRect old = geometry();
    if (newSize == old.size())
        return;
    setFixedSize(newSize);
    if (isVisible()) {
        // Keeps the centre in place: a dialog at left 100 and 400 wide has right 499, so a new
        // width of 300 gives (599 - 300) / 2 = 149. A hidden dialog is only resized.
        move((old.left() + old.right() - newSize.width()) / 2,
            (old.top() + old.bottom() - newSize.height()) / 2);
    }
}

// Hides without sigCloseShareDialog; a running exec() still ends, because the hide goes through
// setVisible.
void KShareCommonDlg::onHideDlg()
{
    setVisible(false);
    setWindowOpacity(0.0);
    if (shadow)
        shadow->setWindowOpacity(0.0);
}

// Gives the dialog a white ground wherever the page or loading widget does not cover it.
void KShareCommonDlg::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
