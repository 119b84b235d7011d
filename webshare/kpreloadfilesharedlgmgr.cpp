/*
 * Keeps a bounded queue of hidden share dialogs so that one with a loaded page is at hand when a
 * document is shared. createPreloadDlg queues a dialog and schedules the loading of a container
 * for it, and hasReadyDlg gives queued dialogs their container and bridge. takePreloadDlg hands
 * out a finished one, and returnDlg puts it back after use or discards it. The queue holds guarded
 * pointers, since a dialog can be destroyed elsewhere, and the mutex is recursive because these
 * methods call one another with it held.
 */
#include "webshare/kpreloadfilesharedlgmgr.h"

#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "webshare/appheldobject.h"
#include "webshare/kpreloadcefcontainermgr.h"
#include "webshare/kpreloadfilesharedlg.h"
#include "webshare/websharelog.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxloggerlite.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QTimer>
#include <QVariant>

namespace {

const char propertyName[] = "__KpreloadPropertyMgr__";
using webshare::logTag;

void logInfo(const QString &text)
{
    KxLoggerLite::writeInfo(logTag, text);
}

} // namespace

KPreloadFileShareDlgMgr::KPreloadFileShareDlgMgr(QObject *parent)
    : QObject(parent)
{ }

KPreloadFileShareDlgMgr::~KPreloadFileShareDlgMgr()
{
    QMutexLocker locker(&mutex);
    for (const QPointer<KPreloadFileShareDlg> &dialog : qAsConst(queue)) {
        if (dialog)
            dialog->deleteLater();
    }
    queue.clear();
}

KPreloadFileShareDlgMgr *KPreloadFileShareDlgMgr::instance()
{
    return appHeldInstance<KPreloadFileShareDlgMgr>(
        propertyName, [](QObject *app) { return new KPreloadFileShareDlgMgr(app); });
}

QString KPreloadFileShareDlgMgr::preloadPageUrl()
{
    return sharePageUrl(SharePagePreload);
}

int KPreloadFileShareDlgMgr::queuedCount()
{
    QMutexLocker locker(&mutex);
    // Entries of destroyed dialogs have turned null; counted along, they would use up places in
    // the pool.
    queue.removeAll(QPointer<KPreloadFileShareDlg>());
    return queue.size();
}

QPointer<KPreloadFileShareDlg> KPreloadFileShareDlgMgr::createPreloadDlg(QWidget *parent)
{
    // The host may ask for dialogs at any rate; the pool stays within its configured size.
    if (queuedCount() >= preloadDlgMaxNum()) {
        logInfo(QStringLiteral("[KPreloadFileShareDlgMgr] pool full, no preloadDlg created"));
        return QPointer<KPreloadFileShareDlg>();
    }
    QPointer<KPreloadFileShareDlg> dialog = new KPreloadFileShareDlg(parent, emptyRecord);
    if (!dialog)
        return QPointer<KPreloadFileShareDlg>();

    // Without a container pool or an account proxy nothing is preloaded, but the dialog is queued
    // all the same; setupBridge makes a bridge for a container that has none registered.
    if (KPreloadCefContainerMgr *containers = KPreloadCefContainerMgr::instance()) {
        KCoreApplication *app = KCoreApplication::instance();
        if (KCloudSvrProxy *proxy = app ? app->getAccountSDK() : nullptr) {
            KNuboIpcLoginCache login;
            proxy->getUserLoginInfo(login);
            // Without a cloud folder yet the login is likely still settling.
            const int delay = login.cloudRootFolder.isEmpty() ? 1000 : 0;
            // Even a delay of 0 runs from the event loop, after this method has queued the dialog.
            // With the container pool as receiver, the call is dropped if the pool is destroyed
            // first.
            QTimer::singleShot(delay, containers, SLOT(onDelayPreload()));
        }
    }

    QMutexLocker locker(&mutex);
    queue.append(dialog);
    logInfo(
        QStringLiteral("[KPreloadFileShareDlgMgr] create preloadDlg size:%1").arg(queue.size()));
    return dialog;
}

bool KPreloadFileShareDlgMgr::hasReadyDlg()
{
    QMutexLocker locker(&mutex);
    // A copy: preparing a dialog may re-enter the pool through a nested event loop.
    const QList<QPointer<KPreloadFileShareDlg>> entries = queue;
    for (const QPointer<KPreloadFileShareDlg> &dialog : entries) {
        if (!dialog)
            continue;
        dialog->initWebViewContainer();
        // The copied entries are guarded pointers too, so a dialog destroyed during the
        // preparation shows up as null here and is skipped.
        if (!dialog)
            continue;
        dialog->setupBridge();
        if (dialog && dialog->reloadIfNeeded())
            return true;
    }
    return false;
}

QPointer<KPreloadFileShareDlg> KPreloadFileShareDlgMgr::takePreloadDlg(QWidget *parent)
{
    QMutexLocker locker(&mutex);
    QPointer<KPreloadFileShareDlg> result;
    QList<QPointer<KPreloadFileShareDlg>> skipped;
    // With A, B and C queued and only B ready, A moves to skipped, B is taken and the loop stops;
    // appending the skipped ones leaves C, A. Dialogs that are not ready thus go behind those not
    // yet examined.
    while (!queue.isEmpty()) {
        QPointer<KPreloadFileShareDlg> entry = queue.takeFirst();
        if (!entry)
            continue;
        if (entry->reloadIfNeeded()) {
            result = entry;
            break;
        }
        skipped.append(entry);
    }
    // A dialog that is not ready stays queued and is not handed out as well.
    queue.append(skipped);
    logInfo(QStringLiteral("[KPreloadFileShareDlgMgr] end take onepreloadDialog andl left :%1")
                .arg(queue.size()));
    // Reached when the last dialog was handed out or none was queued; a skipped dialog still
    // counts as waiting and prevents the refill. The new dialog serves a later call and does not
    // become this call's result.
    if (queue.isEmpty()) {
        logInfo(QStringLiteral(
            "[KPreloadFileShareDlgMgr] current quene is empty and create new idle preloadDlag"));
        createPreloadDlg(parent);
    }
    return result;
}

void KPreloadFileShareDlgMgr::returnDlg(QPointer<KPreloadFileShareDlg> dialog)
{
    QMutexLocker locker(&mutex);
    if (!dialog)
        return;
    queue.removeAll(QPointer<KPreloadFileShareDlg>());
    // Already queued: taking it back twice would let one dialog fill two places.
    if (queue.contains(dialog)) {
        dialog->hide();
        return;
    }
    // With a limit of 2 and two dialogs waiting, a third one coming back is destroyed instead of
    // queued.
    if (queue.size() >= preloadDlgMaxNum()) {
        discardDlg(dialog.data());
        return;
    }
    // The bridge is reset before the dialog joins the queue, so it cannot be handed out again with
    // the state of the previous document.
    dialog->notifyShown(false);
    dialog->hide();
    queue.append(dialog);
    logInfo(QStringLiteral("[KPreloadFileShareDlgMgr] current Quene shareDlg size:%1")
                .arg(queue.size()));
}

void KPreloadFileShareDlgMgr::discardDlg(KPreloadFileShareDlg *dialog)
{
    // The bridge entry is keyed by the container's address, so it is removed while the dialog can
    // still supply that address. Deletion waits for the event loop, which keeps the dialog alive
    // for callers still on the stack.
    KPreloadCefContainerMgr *containers = KPreloadCefContainerMgr::instance();
    if (containers && dialog->webViewContainer())
        containers->removeContainer(quint64(quintptr(dialog->webViewContainer())));
    dialog->hide();
    dialog->deleteLater();
}
