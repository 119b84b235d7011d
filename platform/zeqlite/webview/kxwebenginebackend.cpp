/*
 * Runs a container's page on Qt WebEngine and turns the engine's signals into notify calls on the
 * container. The constructor joins view, page, web channel and scripts, and needs the container's
 * dispatcher to exist already. After that, loads, scripts and settings go straight to the page.
 * The channel carries the dispatcher, while the injected script defines an object for each bridge
 * name. All pages share one profile and therefore one cookie store.
 */
#include "zeqlite/webview/kxwebenginebackend.h"

#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/webview/kxwebviewdispatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

const QString dispatcherName = QStringLiteral("kxDispatcher");
// The key by which installScripts finds its earlier script in order to replace it.
const QString namesScriptName = QStringLiteral("kxbridge");

// One profile for all containers, kept in memory only: cookies are shared as in one browser
// and nothing is written to disk.
QWebEngineProfile *sharedProfile()
{
    // The application owns the profile. The guarded pointer turns null when the application
    // deletes it, so a later call makes a new profile instead of using a dead one.
    static QPointer<QWebEngineProfile> profile;
    if (!profile)
        profile = new QWebEngineProfile(QCoreApplication::instance());
    return profile;
}

QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing resource is logged and gives empty text, so callers carry on without that
        // part.
        KxLoggerLite::writeError(QStringLiteral("zeqlite"), QStringLiteral("missing ") + path);
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QString namesArray(const QStringList &names)
{
    // Compact JSON is also a valid JavaScript array literal, with quotes in names escaped: the
    // names a and b give ["a","b"], and no names give [].
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

QWebEngineScript mainWorldScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    // Runs before the page's own scripts, so they find the bridge in place.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world shares its window object with the page; objects defined in an isolated world
    // would be invisible to the page's scripts.
    script.setWorldId(QWebEngineScript::MainWorld);
    // Frames inside the page do not get the bridge.
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

// Reports followed links and requested windows to the container, which it holds weakly, so that
// nothing is reported once the container is gone.
class KxWebEnginePage : public QWebEnginePage
{
public:
    KxWebEnginePage(QWebEngineProfile *profile, KxWebViewContainer *owner)
        : QWebEnginePage(profile, owner)
        , container(owner)
    { }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // Loads started by the host, redirects, form submissions and navigation in subframes are
        // not reported. The report does not hold the link back, since the navigation is accepted
        // either way.
        if (isMainFrame && type == NavigationTypeLinkClicked && container)
            container->notifyLinkClicked(url, true);
        return true;
    }

    QWebEnginePage *createWindow(WebWindowType type) override
    {
        Q_UNUSED(type);
        // A page's new window is reported, not opened: the popup's address is not known yet.
        if (container)
            container->notifyPopupRequested(QUrl(), true);
        // Null tells the engine that no window is provided, so the request ends here.
        return nullptr;
    }

private:
    QPointer<KxWebViewContainer> container;
};

KxWebEngineBackend::KxWebEngineBackend(KxWebViewContainer *owner, KxWebView *view)
    : QObject(owner)
    , container(owner)
{
    engineView = new QWebEngineView();
    // The page is a child of the container and the channel a child of the page, so deleting the
    // page also deletes the channel.
    page = new KxWebEnginePage(sharedProfile(), owner);
    channel = new QWebChannel(page);
    // Registered before anything is loaded, so that the dispatcher is there when the page's script
    // connects to the channel.
    channel->registerObject(dispatcherName, owner->dispatcher());
    page->setWebChannel(channel);
    engineView->setPage(page);
    view->setContentWidget(engineView);
    // The name list is still empty here; this puts the bridge source in place for the first
    // document, and setBridgeNames installs it again with names.
    installScripts();

    // The requested address is used because url() can still be that of the previous document when
    // a load starts.
    connect(page, &QWebEnginePage::loadStarted, this,
        [this] { container->notifyLoadStarted(page->requestedUrl()); });
    // A success reports an empty text and code 0; a failure reports the same text and code -2
    // whatever its cause.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        container->notifyLoadFinished(
            ok, ok ? QString() : QStringLiteral("the page could not be loaded"), ok ? 0 : -2);
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            if (status == QWebEnginePage::NormalTerminationStatus)
                return;
            // The value kept when the status is neither crashed nor killed.
            KxWebViewRenderProcessAbnormalTermination reason = KxWebViewRenderProcessAbnormal;
            if (status == QWebEnginePage::CrashedTerminationStatus)
                reason = KxWebViewRenderProcessCrashed;
            else if (status == QWebEnginePage::KilledTerminationStatus)
                reason = KxWebViewRenderProcessKilled;
            // Reported once the engine is done with the dead renderer: a page loaded from within
            // its own termination signal never finishes loading.
            QTimer::singleShot(0, this, [this, reason, exitCode] {
                // The backend is the timer's context object, so the report is dropped if the
                // backend is destroyed before the event loop gets here.
                container->notifyRenderProcessEnded(reason, exitCode);
            });
        });
}

KxWebEngineBackend::~KxWebEngineBackend()
{
    // The page goes before its view (which it leaves on destruction) and the shared profile.
    delete page;
}

void KxWebEngineBackend::installScripts()
{
    // One script, so that the channel, the bridge and the objects come in this order.
    static const QString source = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"))
        + QLatin1Char('\n') + readResource(QStringLiteral(":/zeqlite/webview/kxwebbridge.js"));
    // The test for __kxBridge makes this do nothing in a document where the bridge script has not
    // run.
    const QString define
        = QStringLiteral("if (window.__kxBridge) %1.forEach(window.__kxBridge.define);")
              .arg(namesArray(names));
    QWebEngineScriptCollection &scripts = page->scripts();
    // The collection accepts several scripts of one name, so without this removal each call would
    // add another copy and new documents would run them all.
    for (const QWebEngineScript &old : scripts.findScripts(namesScriptName))
        scripts.remove(old);
    scripts.insert(mainWorldScript(namesScriptName, source + QLatin1Char('\n') + define));
    // The document shown now gets the objects at once; later documents through the script.
    page->runJavaScript(define, QWebEngineScript::MainWorld);
}

void KxWebEngineBackend::load(const QUrl &url)
{
    page->load(url);
}

void KxWebEngineBackend::stop()
{
    page->triggerAction(QWebEnginePage::Stop);
}

QUrl KxWebEngineBackend::currentUrl() const
{
    return page->url();
}

void KxWebEngineBackend::runJavaScript(const QString &script)
{
    page->runJavaScript(script, QWebEngineScript::MainWorld);
}

void KxWebEngineBackend::setCookie(const QUrl &url, const QNetworkCookie &cookie)
{
    // The store belongs to the shared profile, so the cookie applies to the pages of other
    // containers on this engine too. The call returns without waiting for the cookie to be stored.
    page->profile()->cookieStore()->setCookie(cookie, url);
}

void KxWebEngineBackend::setAllowAllOrigins(bool allow)
{
    // Set on this page's own settings and not on the shared profile, so other containers keep
    // theirs.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, allow);
}

void KxWebEngineBackend::setBridgeNames(const QStringList &value)
{
    // The list replaces the previous one as a whole, and it must be stored first because
    // installScripts builds its script from it.
    names = value;
    installScripts();
}

qint64 KxWebEngineBackend::renderProcessPid() const
{
    return page->renderProcessPid();
}
