#pragma once

#include "zeqlite/kxwebviewframe.h"
#include "zeqlite/kxwebviewjsapirunner.h"
#include "zeqlite/kxwebviewtypes.h"

#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class IWebViewContainerFactory;
class KxFakeWebPage;
class KxWebView;
class KxWebViewBackend;
class KxWebViewDispatcher;

// A web view and the native bridge of its page. The engine comes from MARLO_WEB_BACKEND:
// "webengine" (Chromium; the default) or "fake" (no rendering; a test plays the page through
// fakePage()). Objects registered with setJavaScriptObject are reached by the page as
// window.<name>.call(method, args) (a promise) and window.<name>.on(event, callback), and only
// while the view shows the page that the container loaded, when that page is a local page of
// the host or a page of the cloud services.
class KxWebViewContainer : public QObject, public KxWebViewJsApiRunner
{
    Q_OBJECT

public:
    explicit KxWebViewContainer(QObject *parent = nullptr, int implementationType = 0,
        const QString &name = QString(), int jsApiFlag = 0, const QString &appId = QString());
    ~KxWebViewContainer() override;

    // "webengine" or "fake", as the environment chooses.
    static QString backendName();

    // Creates the browser and loads the address; browserCreated follows from the event loop.
    // The policies and the flag are kept for the callers' argument lists and change nothing.
    bool createBrowser(const QUrl &url, int linkClickPolicy = 0, int customHeaderPolicy = 0,
        bool reserved = false);
    void loadURL(const QUrl &url);
    void stopLoad();
    bool isBrowserCreated() const;
    // True from a load's request or start until it finishes or the render process ends.
    bool isLoading() const;

    KxWebView *getWebView() const;
    // The address of the document shown now.
    QUrl getMainFrameLoadedUrl() const;
    // The address the container was last asked to load.
    QUrl loadedUrl() const;

    void focusInWebView(bool focus);
    // A Qt::FocusPolicy value for the view.
    void setFocusPolicy(int policy);
    // Lets the local page read remote addresses.
    void setAccessControlAllowAllOrigin(bool allow);
    bool isAccessControlAllowAllOrigin() const;

    // The object is not owned; a null object removes the name. With pageMethods the page may
    // call those methods of the object only.
    void setJavaScriptObject(
        const QString &name, QObject *object, const QStringList &pageMethods = QStringList());
    QStringList javaScriptObjectNames() const;

    // The cookie is stored as given (domain, path, expiry, secure and httpOnly flags) for the
    // address; the callback, when given, hears whether it was handed to the cookie store.
    void setCookie(const QUrl &url, const QNetworkCookie &cookie,
        std::function<void(bool)> callback = nullptr);

    // How the page's popups open; this host keeps the flags and the factory and reports every
    // popup through cefPopupWindow.
    void setPopupPolicy(bool allowPopups, bool useFactory, IWebViewContainerFactory *factory);
    IWebViewContainerFactory *popupContainerFactory() const;

    // The operating-system process id of the page's renderer; 0 when none runs.
    qint64 renderProcessPid() const;
    // The page the test plays with the fake engine; null with the real one.
    KxFakeWebPage *fakePage() const;

    QString name() const;
    QString appId() const;
    int jsApiFlag() const;

    bool answerJsCall(const QString &callbackId, bool ok, const QString &jsonText) override;
    void callbackToJS(const QString &name, const QString &jsonText, bool asEvent) override;
    void runJavaScript(const QString &script) override;

    KxWebViewDispatcher *dispatcher() const;

    // Reports of the engine.
    void notifyLoadStarted(const QUrl &url);
    void notifyLoadFinished(bool ok, const QString &errorText, int errorCode);
    void notifyRenderProcessEnded(KxWebViewRenderProcessAbnormalTermination status, int exitCode);
    void notifyLinkClicked(const QUrl &url, bool userGesture);
    void notifyPopupRequested(const QUrl &url, bool userGesture);

signals:
    void browserCreated();
    void loadStart(KxWebViewFrame *frame);
    void loadStarted();
    void loadFinished(bool ok);
    // handled: a receiver that shows its own page sets it; the container does nothing with it.
    void loadError(const QString &url, const QString &errorText, int errorCode, bool &handled);
    // A key message of the view: (0, message, virtual key, 0).
    void chromeWidgetWinMessage(
        unsigned int window, unsigned int message, unsigned int key, unsigned int extra);
    void renderProcAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination status);
    void linkClicked(const KxWebViewClickedContext &context);
    void cefPopupWindow(const KxWebViewClickedContext &context);

private:
    QString containerName;
    QString applicationId;
    int apiFlag = 0;
    bool created = false;
    bool allowAllOrigin = false;
    bool closing = false;
    bool loadRunning = false;
    QUrl requestedUrl;
    IWebViewContainerFactory *popupFactory = nullptr;
    KxWebViewFrame mainFrame;
    QPointer<KxWebView> view;
    KxWebViewDispatcher *bridgeDispatcher = nullptr;
    std::unique_ptr<KxWebViewBackend> backend;
};
