/*
 * Creates one web-view container, loads the task's address into it and measures the load.
 * createBrowser() makes the container, connects its signals and goes on to
 * cefBrowserCreateSucceed(), which starts the load between two optional calls to outside
 * receivers. From then on the container's signals drive the slots: the first finished load becomes
 * a sample for the strategy and an event, while browser creation and load errors are posted as
 * events of their own. createClock counts from the container's creation or the last render-process
 * failure, loadClock from the start of the first load.
 */
#include "ui/preload/kpreloadcefcontainertask.h"

#include "ui/preload/kpreloadstrategy.h"
#include "ui/preload/preloadlog.h"
#include "ui/preload/preloadregistry.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QHash>
#include <QUrl>

namespace { } // namespace

KPreloadCefContainerTask::KPreloadCefContainerTask(QObject *parent, const QString &pageKey,
    const QString &url, int type, const QString &name, QObject *beforeLoadReceiver,
    const QString &beforeLoadMethod, QObject *afterLoadReceiver, const QString &afterLoadMethod)
    : KPreloadTaskBase(parent, pageKey, url, beforeLoadReceiver, beforeLoadMethod,
        afterLoadReceiver, afterLoadMethod)
    , implType(type)
    , webViewName(name)
{ }

KPreloadCefContainerTask::~KPreloadCefContainerTask() = default;

void KPreloadCefContainerTask::createBrowser()
{
    // The pointer is a QPointer and turns null when the container is destroyed, so a later call
    // makes a new one. firstLoadPending is not reset then: once a first load has finished, a
    // second container adds no sample.
    if (container)
        return;
    createClock.start();
    container
        = new KxWebViewContainer(nullptr, implType, webViewName, 0, QStringLiteral("velmarimg"));
    if (!container) {
        KxLoggerLite::writeError(preload::logTag,
            logPrefix(QStringLiteral("createBrowser")) + QStringLiteral(" create web view failed"));
        return;
    }
    connect(container.data(), &KxWebViewContainer::loadFinished, this,
        &KPreloadCefContainerTask::onLoadFinished);
    connect(container.data(), &KxWebViewContainer::loadStart, this,
        &KPreloadCefContainerTask::onLoadStart);
    connect(container.data(), &KxWebViewContainer::browserCreated, this,
        &KPreloadCefContainerTask::onBrowserCreated);
    connect(container.data(), &KxWebViewContainer::loadError, this,
        &KPreloadCefContainerTask::onLoadError);
    connect(container.data(), &KxWebViewContainer::renderProcAbnormalTerminate, this,
        &KPreloadCefContainerTask::onWebViewAbnormal);
    // Comes after the connections, so that signals sent while the browser is being created already
    // reach the slots.
    cefBrowserCreateSucceed();
}

KxWebViewContainer *KPreloadCefContainerTask::webViewContainer() const
{
    return container.data();
}

void KPreloadCefContainerTask::cefBrowserCreateSucceed()
{
    // A first start value for the load time; onLoadStart() restarts the clock when the page really
    // begins to load.
    loadClock.start();
    if (!container) {
        KxLoggerLite::writeError(preload::logTag,
            logPrefix(QStringLiteral("cefBrowserCreateSucceed"))
                + QStringLiteral(" webView is nulll"));
        return;
    }
    // Runs before the browser exists, so the receiver can still prepare the container.
    callReceiver(beforeLoadReceiver.data(), beforeLoadMethod);
    // The before-load call may have destroyed the container.
    if (!container)
        return;
    container->createBrowser(QUrl(url), KxWebViewLinkClickNotify, KxWebViewCustomHeaderNone, false);
    callReceiver(afterLoadReceiver.data(), afterLoadMethod);
    // Stays false when the before-load call destroyed the container, because the method has
    // returned by then.
    browserCreated = true;
}

// The method must be invokable by name, return bool and take a QPointer<KxWebViewContainer>. Qt
// compares these type names as text, so a differently written signature is not found and only
// leads to the log entry.
void KPreloadCefContainerTask::callReceiver(QObject *receiver, const QString &method)
{
    if (!receiver || method.isEmpty())
        return;
    // Needed to match the receiver's return type; the value is not looked at, so a receiver cannot
    // stop the load by returning false.
    bool result = true;
    QPointer<KxWebViewContainer> argument = container;
    const bool called
        = QMetaObject::invokeMethod(receiver, method.toUtf8().constData(), Qt::DirectConnection,
            Q_RETURN_ARG(bool, result), Q_ARG(QPointer<KxWebViewContainer>, argument));
    if (!called) {
        KxLoggerLite::writeError(preload::logTag,
            logPrefix(QStringLiteral("callReceiver"))
                + QStringLiteral(" no method %1").arg(method));
    }
}

void KPreloadCefContainerTask::onLoadStart()
{
    // Moves the start of the measurement to the real load start, which leaves the browser's
    // creation out of the sample. Later loads do not touch the clock.
    if (firstLoadPending)
        loadClock.start();
    const QString loaded = container ? container->getMainFrameLoadedUrl().toString() : QString();
    KxLoggerLite::writeInfo(preload::logTag,
        logPrefix(QStringLiteral("onLoadStart")) + QStringLiteral(" url:%1").arg(loaded));
}

void KPreloadCefContainerTask::onLoadFinished(bool ok)
{
    // Reloads and later navigations end here, so a container gives at most one sample and one load
    // event.
    if (!firstLoadPending)
        return;
    const int loadTime = elapsedMs(loadClock);
    // A failed load is recorded as a sample too, since ok is passed to the event only. Without a
    // strategy the sample is dropped, but the event is still sent.
    if (KPreloadStrategy *strategy = getPreloadStrategy(pageKey))
        strategy->addPageLoadInterval(pageKey, loadTime);
    // A container made by the timer has no request to count from, so its total time is -1. One
    // made on request, with 300 ms on requestClock, reports 300.
    sendLoadUrlEvent(
        loadTime, ok, triggered, false, true, triggered ? -1 : elapsedMs(requestClock), 2);
    firstLoadPending = false;
}

void KPreloadCefContainerTask::onBrowserCreated()
{
    KxLoggerLite::writeInfo(
        preload::logTag, QStringLiteral("KPreloadCefContainerTask::onBrowserCreated"));
    const int loadTime = elapsedMs(createClock);
    // Leaves before the log line as well, which would otherwise report an event that was not sent.
    if (!KDcInfoC::instance())
        return;
    postPopupProcess(QStringLiteral("cef_load"), QStringLiteral("success"), QString(), loadTime);
    KxLoggerLite::writeInfo(preload::logTag,
        logPrefix(QStringLiteral("onBrowserCreated"))
            + QStringLiteral(" send cef load success event loadtime:%1").arg(loadTime));
}

// The time counts from createClock, so it includes the creation of the browser and is not
// comparable with the load sample.
void KPreloadCefContainerTask::onLoadError(const QString &, const QString &errorText, int, bool &)
{
    const int loadTime = elapsedMs(createClock);
    if (!KDcInfoC::instance())
        return;
    postPopupProcess(QStringLiteral("local_load"), QStringLiteral("fail"), errorText, loadTime);
    KxLoggerLite::writeInfo(preload::logTag,
        logPrefix(QStringLiteral("onLoadError"))
            + QStringLiteral(" send local_load event loadtime:%1,error msg:%2")
                  .arg(QString::number(loadTime), errorText));
}

void KPreloadCefContainerTask::onWebViewAbnormal(KxWebViewRenderProcessAbnormalTermination)
{
    // A browser created again after the failure is then timed from the failure, not from the first
    // creation.
    createClock.start();
}

void KPreloadCefContainerTask::postPopupProcess(
    const QString &process, const QString &result, const QString &error, int loadTime)
{
    // Looked up again because this method uses the object itself; the callers' own checks only
    // guard their log lines.
    KDcInfoC *dcInfo = KDcInfoC::instance();
    if (!dcInfo)
        return;
    QHash<QString, QString> fields;
    fields.insert(QStringLiteral("process"), process);
    fields.insert(QStringLiteral("loadtime"), QString::number(loadTime));
    fields.insert(QStringLiteral("result"), result);
    fields.insert(QStringLiteral("error"), error);
    fields.insert(QStringLiteral("load_version"), QStringLiteral("2"));
    dcInfo->postGeneralEvent(QStringLiteral("cloud_sharekweb_popupprocess"), fields, 0, 0, 1, true);
}
