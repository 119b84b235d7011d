/*
 * Prepares web containers for the share page ahead of use and keeps track of them until a dialog
 * takes one. onDelayPreload gives the preload service a key and the name of onBeforeloadUrl, which
 * then creates the bridge, files it under the container's address and lists an ownerless container
 * as untaken. takeSharePageContainer moves one to a dialog, and the containers left over are
 * destroyed at exit. The mutex guards both the bridge map and the untaken list.
 */
#include "webshare/kpreloadcefcontainermgr.h"

#include "core/pageurls.h"
#include "ui/preload/preloadexports.h"
#include "webshare/appheldobject.h"
#include "webshare/marlojshandler.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QVariant>
#include <QWidget>

namespace {

const char propertyName[] = "__KpreloadCefContainerMgr__";
const QString sharePageKey = QStringLiteral("SharePage");

quint64 addressOf(const KxWebViewContainer *container)
{
    return quint64(quintptr(container));
}

// Runs from the application object's destructor, before the web engine's own clean-up, which
// was registered earlier and so runs later.
void releaseAtExit()
{
    // Looks the object up by its property instead of calling instance(), which brings a factory
    // and could build a pool during shutdown.
    if (auto *pool = qobject_cast<KPreloadCefContainerMgr *>(appHeldObject(propertyName)))
        pool->releaseUntakenContainers();
}

} // namespace

KPreloadCefContainerMgr::KPreloadCefContainerMgr(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this,
            &KPreloadCefContainerMgr::releaseUntakenContainers);
    }
    // Covers an exit on which aboutToQuit was not emitted; after a normal quit this second run
    // finds the untaken list already empty.
    qAddPostRoutine(releaseAtExit);
}

KPreloadCefContainerMgr::~KPreloadCefContainerMgr()
{
    releaseUntakenContainers();
    QMutexLocker locker(&mutex);
    bridges.clear();
}

KPreloadCefContainerMgr *KPreloadCefContainerMgr::instance()
{
    return appHeldInstance<KPreloadCefContainerMgr>(
        propertyName, [](QObject *app) { return new KPreloadCefContainerMgr(app); });
}

void KPreloadCefContainerMgr::onDelayPreload()
{
    // The service loads the text as a URL, so a local page goes as a file address.
    preloadBrowserContainer(sharePageKey, pageAddress(sharePageUrl(SharePagePreload)).toString(), 0,
        QStringLiteral("kshare_common_dialog"), this, QStringLiteral("onBeforeloadUrl"), nullptr,
        QString());
}

bool KPreloadCefContainerMgr::onBeforeloadUrl(QPointer<KxWebViewContainer> container)
{
    if (!container)
        return false;
    setWebSessionCookies(container.data());
    QMutexLocker locker(&mutex);
    auto *bridge = new MarloJsHandler(container.data());
    if (container) {
        bridges.insert(addressOf(container.data()), bridge);
        container->setJavaScriptObject(QStringLiteral("clientAPI"), bridge);
        bridge->startPreloadTimer();
        // A container with a parent already has an owner, and the contains check keeps a repeated
        // call for one container from listing it twice.
        if (!container->parent() && !untaken.contains(container))
            untaken.append(container);
    }
    return true;
}

KxWebViewContainer *KPreloadCefContainerMgr::takeSharePageContainer(QWidget *parent)
{
    KxWebViewContainer *container = getBrowserContainer(sharePageKey, parent);
    if (!container)
        return nullptr;
    {
        QMutexLocker locker(&mutex);
        untaken.removeAll(QPointer<KxWebViewContainer>(container));
    }
    setWebSessionCookies(container);
    return container;
}

MarloJsHandler *KPreloadCefContainerMgr::bridgeForContainer(quint64 containerAddress)
{
    QMutexLocker locker(&mutex);
    if (containerAddress == 0)
        return nullptr;
    // An unknown address yields an empty guarded pointer, so the caller gets null for it just as
    // for a bridge that died with its container.
    return bridges.value(containerAddress).data();
}

void KPreloadCefContainerMgr::removeContainer(quint64 containerAddress)
{
    QMutexLocker locker(&mutex);
    if (containerAddress == 0)
        return;
    bridges.remove(containerAddress);
}

void KPreloadCefContainerMgr::releaseUntakenContainers()
{
    QList<QPointer<KxWebViewContainer>> doomed;
    {
        QMutexLocker locker(&mutex);
        // The swap empties the shared list under the lock, and the deletes follow once it is
        // released, so destructors do not run with the mutex held here. A second call finds
        // nothing left to delete.
        doomed.swap(untaken);
        for (const QPointer<KxWebViewContainer> &container : qAsConst(doomed)) {
            // A container that has gained a parent is still in use by it, so its bridge stays
            // registered.
            if (container && !container->parent())
                bridges.remove(addressOf(container.data()));
        }
    }
    for (const QPointer<KxWebViewContainer> &container : qAsConst(doomed)) {
        // A container that someone else took has an owner now.
        if (container && !container->parent())
            delete container.data();
    }
}
