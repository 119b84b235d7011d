/*
 * Prepares containers ahead of need, hands them out and cleans up. preloadBrowserContainer readies
 * the strategy, starts a task and queues it with the page key's manager; getBrowserContainer takes
 * the oldest task, builds its container if the delay has not done so, and hands the task back to
 * be kept. Both record the page key in a static set, which uninitPreLoadModule walks.
 */
#include "ui/preload/preloadexports.h"

#include "ui/preload/kpreloadcefcontainertask.h"
#include "ui/preload/kpreloadstatisticfile.h"
#include "ui/preload/kpreloadstrategy.h"
#include "ui/preload/kpreloadtaskmanager.h"
#include "ui/preload/preloadregistry.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QSet>
#include <QWidget>

namespace {

// The keys this copy of the module used; walked at release.
QSet<QString> &preloadPageKeys()
{
    static QSet<QString> keys;
    return keys;
}

} // namespace

void preloadBrowserContainer(const QString &pageKey, const QString &url, int implType,
    const QString &webViewName, QObject *beforeLoadReceiver, const QString &beforeLoadMethod,
    QObject *afterLoadReceiver, const QString &afterLoadMethod)
{
    KCoreApplication *application = KCoreApplication::instance();
    KCloudSvrProxy *proxy = application ? application->getAccountSDK() : nullptr;
    if (!proxy)
        return;
    const QString dataFolder = KPreloadStatisticFile::dataDirOfLogin(proxy);
    KPreloadStrategy *strategy = getPreloadStrategy(pageKey);
    if (!strategy)
        return;
    preloadPageKeys().insert(pageKey);
    // Must come before startPreLoad, which asks the strategy whether it is still reading and takes
    // the delay from it.
    strategy->initPreLoad(pageKey, dataFolder);
    // The task has no parent: the manager deletes it at release, or the branch below does when
    // there is no manager.
    auto *task = new KPreloadCefContainerTask(nullptr, pageKey, url, implType, webViewName,
        beforeLoadReceiver, beforeLoadMethod, afterLoadReceiver, afterLoadMethod);
    KPreloadTaskManager *manager = getPreloadTaskManager(pageKey);
    if (!manager) {
        delete task;
        return;
    }
    task->startPreLoad();
    manager->addTask(pageKey, task);
}

KxWebViewContainer *getBrowserContainer(const QString &pageKey, QWidget *parent)
{
    KPreloadTaskManager *manager = getPreloadTaskManager(pageKey);
    if (!manager)
        return nullptr;
    preloadPageKeys().insert(pageKey);
    const QPointer<KPreloadTaskBase> task = manager->getTask(pageKey);
    if (!task)
        return nullptr;
    // Started ahead of the build below, so that a container built on the spot counts in the
    // measured time.
    task->startRequestClock();
    task->sendGetContainerEvent();
    auto *containerTask = qobject_cast<KPreloadCefContainerTask *>(task.data());
    if (!containerTask)
        return nullptr;
    if (!containerTask->isBrowserCreated()) {
        // Without this the timer could fire later and call createBrowser a second time.
        containerTask->cancelDelay();
        containerTask->createBrowser();
    }
    KxWebViewContainer *container = containerTask->webViewContainer();
    if (container && parent)
        container->setParent(parent);
    // getTask took the task out of its queue; keeping it here lets releaseAllTask delete it.
    manager->keepTask(task);
    return container;
}

void uninitPreLoadModule()
{
    const QSet<QString> keys = preloadPageKeys();
    for (const QString &pageKey : keys) {
        if (KPreloadStrategy *strategy = getPreloadStrategy(pageKey)) {
            strategy->unInititPreLoad();
            // The host unloads the module next: none of its code may still run on the
            // strategy's file thread then.
            strategy->waitForFileWork();
        }
        if (KPreloadTaskManager *manager = getPreloadTaskManager(pageKey))
            manager->releaseAllTask();
    }
}
