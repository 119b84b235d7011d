/*
 * Joins the view widget, the dispatcher for bridge calls and the backend that runs the page.
 * Requests go down to the backend, which reports back through the notify methods; these update the
 * loading state and emit the signals. Page calls reach registered objects through the dispatcher,
 * and answers and pushes return the same way. Once destruction begins, answers, pushes and scripts
 * stop here.
 */
#include "zeqlite/kxwebviewcontainer.h"

#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewasynjsobject.h"
#include "zeqlite/webview/kxwebenginebackend.h"
#include "zeqlite/webview/kxwebviewbackend.h"
#include "zeqlite/webview/kxwebviewdispatcher.h"

#include <QTimer>

KxWebViewContainer::KxWebViewContainer(QObject *parent, int implementationType, const QString &name,
    int jsApiFlag, const QString &appId)
    : QObject(parent)
    , containerName(name)
    , applicationId(appId)
    , apiFlag(jsApiFlag)
{
    Q_UNUSED(implementationType);
    // Registered by name so that these types can travel through queued connections.
    qRegisterMetaType<KxWebViewRenderProcessAbnormalTermination>(
        "KxWebViewRenderProcessAbnormalTermination");
    qRegisterMetaType<KxWebViewClickedContext>("KxWebViewClickedContext");
    qRegisterMetaType<KxWebViewFrame *>("KxWebViewFrame*");
    setObjectName(name);

    view = new KxWebView();
    view->setObjectName(name);
    connect(view, &KxWebView::keyMessage, this, [this](unsigned int message, unsigned int key) {
        emit chromeWidgetWinMessage(0, message, key, 0);
    });
    // Must come before the backend, since the fake page connects to the dispatcher in its
    // constructor.
    bridgeDispatcher = new KxWebViewDispatcher(this);
    if (backendName() == QLatin1String("fake"))
        backend.reset(new KxFakeWebPage(this));
    else
        backend.reset(new KxWebEngineBackend(this, view));
}

KxWebViewContainer::~KxWebViewContainer()
{
    // Set first, so answers and pushes that arrive during teardown are dropped. The backend goes
    // before the view because the engine backend was built on that view.
    closing = true;
    backend.reset();
    delete view.data();
}

QString KxWebViewContainer::backendName()
{
    // Case and outer spaces do not matter: " Fake " selects the fake page. Other values, or none,
    // select the web engine.
    const QString chosen = qEnvironmentVariable("MARLO_WEB_BACKEND").trimmed().toLower();
    return chosen == QLatin1String("fake") ? chosen : QStringLiteral("webengine");
}

bool KxWebViewContainer::createBrowser(
    const QUrl &url, int linkClickPolicy, int customHeaderPolicy, bool reserved)
{
    Q_UNUSED(linkClickPolicy);
    Q_UNUSED(customHeaderPolicy);
    Q_UNUSED(reserved);
    created = true;
    QPointer<KxWebViewContainer> guard(this);
    // isBrowserCreated is true at once, but the signal waits for the event loop, so a caller can
    // still connect after this returns.
    QTimer::singleShot(0, this, [guard] {
        if (guard)
            emit guard->browserCreated();
    });
    loadURL(url);
    return true;
}

void KxWebViewContainer::loadURL(const QUrl &url)
{
    requestedUrl = url;
    // Raised before the backend reports a start, so isLoading has no gap between request and
    // start.
    loadRunning = true;
    backend->load(url);
}

void KxWebViewContainer::stopLoad()
{
    backend->stop();
}

bool KxWebViewContainer::isBrowserCreated() const
{
    return created;
}

bool KxWebViewContainer::isLoading() const
{
    return loadRunning;
}

KxWebView *KxWebViewContainer::getWebView() const
{
    return view.data();
}

QUrl KxWebViewContainer::getMainFrameLoadedUrl() const
{
    // The address the backend shows now, which can differ from loadedUrl after a followed link.
    // Empty once the backend is released.
    return backend ? backend->currentUrl() : QUrl();
}

QUrl KxWebViewContainer::loadedUrl() const
{
    return requestedUrl;
}

void KxWebViewContainer::focusInWebView(bool focus)
{
    // The view can be gone before the container, so it is checked before use.
    if (!view)
        return;
    if (focus)
        view->setFocus(Qt::OtherFocusReason);
    else
        view->clearFocus();
}

void KxWebViewContainer::setFocusPolicy(int policy)
{
    if (view)
        view->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy));
}

void KxWebViewContainer::setAccessControlAllowAllOrigin(bool allow)
{
    allowAllOrigin = allow;
    backend->setAllowAllOrigins(allow);
}

bool KxWebViewContainer::isAccessControlAllowAllOrigin() const
{
    return allowAllOrigin;
}

void KxWebViewContainer::setJavaScriptObject(
    const QString &name, QObject *object, const QStringList &pageMethods)
{
    // The order matters: the object is registered and its handlers are set up before the page
    // learns the name. The backend gets the full list of names each time, not just the new one.
    bridgeDispatcher->registerObject(name, object, pageMethods);
    if (auto *handler = qobject_cast<KxWebViewJSApiHandler *>(object))
        handler->initHandlers();
    backend->setBridgeNames(bridgeDispatcher->objectNames());
}

void KxWebViewContainer::setPopupPolicy(
    bool allowPopups, bool useFactory, IWebViewContainerFactory *factory)
{
    Q_UNUSED(allowPopups);
    // A factory passed without useFactory is ignored, and popupContainerFactory then gives null.
    popupFactory = useFactory ? factory : nullptr;
}

IWebViewContainerFactory *KxWebViewContainer::popupContainerFactory() const
{
    return popupFactory;
}

QStringList KxWebViewContainer::javaScriptObjectNames() const
{
    return bridgeDispatcher->objectNames();
}

void KxWebViewContainer::setCookie(
    const QUrl &url, const QNetworkCookie &cookie, std::function<void(bool)> callback)
{
    // A cookie with an invalid address or an empty name never reaches the backend. The callback
    // runs before this returns, and true means only that the cookie was handed over.
    const bool usable = url.isValid() && !cookie.name().isEmpty();
    if (usable)
        backend->setCookie(url, cookie);
    if (callback)
        callback(usable);
}

qint64 KxWebViewContainer::renderProcessPid() const
{
    return backend->renderProcessPid();
}

KxFakeWebPage *KxWebViewContainer::fakePage() const
{
    return backend->fakePage();
}

QString KxWebViewContainer::name() const
{
    return containerName;
}

QString KxWebViewContainer::appId() const
{
    return applicationId;
}

int KxWebViewContainer::jsApiFlag() const
{
    return apiFlag;
}

bool KxWebViewContainer::answerJsCall(const QString &callbackId, bool ok, const QString &jsonText)
{
    // An answer that comes during destruction is reported as accepted but goes nowhere.
    if (closing)
        return true;
    return bridgeDispatcher->answerCall(callbackId, ok, jsonText);
}

void KxWebViewContainer::callbackToJS(const QString &name, const QString &jsonText, bool asEvent)
{
    if (!closing)
        bridgeDispatcher->push(name, jsonText, asEvent);
}

void KxWebViewContainer::runJavaScript(const QString &script)
{
    if (!closing)
        backend->runJavaScript(script);
}

KxWebViewDispatcher *KxWebViewContainer::dispatcher() const
{
    return bridgeDispatcher;
}

void KxWebViewContainer::notifyLoadStarted(const QUrl &url)
{
    mainFrame.setUrl(url);
    loadRunning = true;
    // Both signals follow the state change. Receivers get a pointer to one member reused for every
    // load, so it shows the latest address and must not outlive the container.
    emit loadStart(&mainFrame);
    emit loadStarted();
}

void KxWebViewContainer::notifyLoadFinished(bool ok, const QString &errorText, int errorCode)
{
    // Lowered before the signals, so slots see isLoading as false and may start a new load.
    loadRunning = false;
    if (!ok) {
        bool handled = false;
        // On failure this precedes loadFinished. It carries the address last given to loadURL,
        // even if the page has since followed a link.
        emit loadError(requestedUrl.toString(), errorText, errorCode, handled);
    }
    emit loadFinished(ok);
}

void KxWebViewContainer::notifyRenderProcessEnded(
    KxWebViewRenderProcessAbnormalTermination status, int exitCode)
{
    loadRunning = false;
    // The container's signal carries the kind of termination and the view's the exit code. No
    // loadFinished is sent from here, so code waiting for a load to end must watch these too.
    emit renderProcAbnormalTerminate(status);
    if (view)
        emit view->renderProcAbnormalTerminate(exitCode);
}

void KxWebViewContainer::notifyLinkClicked(const QUrl &url, bool userGesture)
{
    // Only announces the click; the fake page starts the load itself afterwards.
    emit linkClicked(KxWebViewClickedContext { url, userGesture });
}

void KxWebViewContainer::notifyPopupRequested(const QUrl &url, bool userGesture)
{
    emit cefPopupWindow(KxWebViewClickedContext { url, userGesture });
}
