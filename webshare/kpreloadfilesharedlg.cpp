/*
 * Shows the share page from a dialog whose page was loaded in advance, so that opening it needs
 * little more than the record. setupBridge attaches the bridge, and the page's finished signal
 * leads to one off-screen show. showDlg refuses until the preload is finished, then passes the
 * record on and marks the use with inUse. The ways of closing meet in reportClose, which clears
 * inUse and emits sigCloseDlg, while notifyShown(false) resets the bridge for the next document.
 */
#include "webshare/kpreloadfilesharedlg.h"

#include "core/pageurls.h"
#include "webshare/kpreloadcefcontainermgr.h"
#include "webshare/marlojshandler.h"
#include "webshare/websharelog.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QPointer>
#include <QEventLoop>
#include <QCloseEvent>
#include <QUrl>

namespace {

using webshare::logTag;
const QString okPayload = QStringLiteral("{\"callstatus\":\"ok\"}");

} // namespace

KPreloadFileShareDlg::KPreloadFileShareDlg(QWidget *parent, const KShareFileInfo &record)
    : KShareCommonDlg(parent, record, true)
    , panel(this, QStringLiteral("2"))
{
    connect(&panel, &KFileShareDocumentPanel::sigNotifyToWeb, this,
        &KPreloadFileShareDlg::sigNotifyToWeb);
    connect(&panel, &KFileShareDocumentPanel::sigCloseRequested, this,
        &KPreloadFileShareDlg::onCloseDlg);
}

// The panel goes first, with the sub-dialogs it made, all before the base.
KPreloadFileShareDlg::~KPreloadFileShareDlg() = default;

QSize KPreloadFileShareDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(540, 540);
}

void KPreloadFileShareDlg::setDlgSize(const QSize &size)
{
    onChangeDlgSize(size.width(), size.height());
}

void KPreloadFileShareDlg::setIsSharedFile(bool shared)
{
    panel.setSharedFile(shared);
}

void KPreloadFileShareDlg::init()
{
    setModal(isFromVuviroHost());
    setWindowTitle(tr("Orvix document sharing"));
    setObjectName(QStringLiteral("KPreloadFileShareDlg"));
    setAttribute(Qt::WA_StyledBackground, true);
    if (container)
        connect(container, &KxWebViewContainer::loadError, &panel,
            &KFileShareDocumentPanel::onLoadError);
}

void KPreloadFileShareDlg::setupBridge()
{
    // The pool calls this on every readiness check; without the flag each check would connect the
    // signals below once more.
    if (bridgeSetUp)
        return;
    panel.startLoadClock();
    bridgeSetUp = true;
    KPreloadCefContainerMgr *containers = KPreloadCefContainerMgr::instance();
    if (!container || !containers)
        return;
    // A container from the preload service got its bridge before its page loaded, and that bridge
    // is kept; null means none is registered for this address.
    MarloJsHandler *jsHandler = containers->bridgeForContainer(quint64(quintptr(container)));
    if (!jsHandler) {
        jsHandler = new MarloJsHandler(container);
        container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
        // The page of a container made here starts loading now.
        jsHandler->startPreloadTimer();
        if (!container->isBrowserCreated()) {
            container->createBrowser(pageAddress(pageUrl()), 1, 0, false);
            browserStarted = true;
        }
    }
    panel.attachBridge(jsHandler);
    connect(this, &KPreloadFileShareDlg::sigNotifyToWeb, jsHandler, &MarloJsHandler::onNotifyToWeb);
    // Out of the page's call: the show below is not made from inside the bridge's dispatch.
    connect(jsHandler, &MarloJsHandler::sigPreloadFinished, this,
        &KPreloadFileShareDlg::onPreloadFinished, Qt::QueuedConnection);
    // The page may have finished before the connection above was made, in which case the signal is
    // already gone. If both paths fire, offScreenShowDone stops the second one.
    if (jsHandler->isPreloadFinished())
        QMetaObject::invokeMethod(
            this, &KPreloadFileShareDlg::onPreloadFinished, Qt::QueuedConnection);
}

void KPreloadFileShareDlg::onPreloadFinished()
{
    // Once in a dialog's life, before its first real show: the window and the view's first
    // frame are made then, not when the user asks.
    if (!firstShowPending || offScreenShowDone || inUse || isVisible())
        return;
    offScreenShowDone = true;
    showOffScreen();
}

bool KPreloadFileShareDlg::reloadIfNeeded()
{
    MarloJsHandler *jsHandler = panel.bridge();
    if (!jsHandler)
        return false;
    if (jsHandler->isPreloadFinished())
        return true;
    // Loading takes time, so even a restarted page counts as not ready in this call; a later call
    // sees the result. A page that is still loading normally is left alone.
    if (jsHandler->needReloadPreload() && container)
        container->loadURL(QUrl(pageAddress(pageUrl())));
    return false;
}

QString KPreloadFileShareDlg::pageUrl()
{
    // After a crash of the render process the dialog uses the panel's main page instead of the
    // preload page.
    if (!renderCrashed)
        return sharePageUrl(SharePagePreload);
    return panel.mainPageUrl();
}

int KPreloadFileShareDlg::showDlg()
{
    MarloJsHandler *jsHandler = panel.bridge();
    // Checked before anything changes: a refused show leaves inUse false, so no close is reported
    // for it later.
    if (!jsHandler || !jsHandler->isPreloadFinished()) {
        KxLoggerLite::writeInfo(logTag, QStringLiteral("[showDlg] invalid param"));
        return -1;
    }
    panel.postOpenEvent();
    jsHandler->setFileInfo(shareFileInfo);
    if (container)
        refreshWebSessionCookies(container);
    // Set before the show, because the modal run below may not return until the dialog is closed,
    // and reportClose ignores a close while inUse is false.
    inUse = true;
    notifyShown(true);
    setDlgVisible(true);
    if (firstShowPending) {
        // Cleared before the modal run, so a showDlg call arriving through its event loop does not
        // start another one.
        firstShowPending = false;
        if (isFromVuviroHost())
            runUntilReturned();
    }
    return 0;
}

void KPreloadFileShareDlg::runUntilReturned()
{
    // The dialog can be destroyed while exec() processes events; the guard tells this before any
    // member is read again.
    QPointer<KPreloadFileShareDlg> guard(this);
    exec();
    // The modal run ends when the dialog is hidden for a sub-dialog; the show lasts until the
    // use ends and the dialog goes back to its pool.
    if (!guard || !inUse)
        return;
    QEventLoop loop;
    // Either signal ends the wait. With sigCloseDlg alone, a dialog deleted while in use would
    // leave this loop running.
    connect(this, &KPreloadFileShareDlg::sigCloseDlg, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

void KPreloadFileShareDlg::notifyShown(bool shown)
{
    if (shown) {
        emit sigNotifyToWeb(QStringLiteral("event.newFileShare.showShareDialog"), okPayload);
        return;
    }
    emit sigNotifyToWeb(QStringLiteral("event.newFilseShare.hideDialog"), okPayload);
    // Pending answers and bridge state belong to the document just closed and must not carry over
    // to the next one. The page is told first, while the bridge still has its old state.
    panel.forgetPendingAnswers();
    if (MarloJsHandler *jsHandler = panel.bridge()) {
        jsHandler->resetPreloadState();
        jsHandler->resetForNewDocument();
    }
}

void KPreloadFileShareDlg::updateFileInfo(const KShareFileInfo &record)
{
    if (MarloJsHandler *jsHandler = panel.bridge())
        jsHandler->setFileInfo(record);
    panel.updateSubDialogs(record);
}

void KPreloadFileShareDlg::onFileTransEvent(int type, QString data)
{
    panel.onFileTransEvent(type, data);
}

// ---- Closing ----

void KPreloadFileShareDlg::reportClose()
{
    // One close can come through here more than once: closeEvent reports it, and the base class
    // then rejects a visible dialog, which ends in done. The flag is cleared before the signal
    // goes out, so the second pass returns at once.
    if (!inUse)
        return;
    inUse = false;
    emit sigCloseDlg(renderCrashed);
}

void KPreloadFileShareDlg::onCloseDlg()
{
    reportClose();
}

void KPreloadFileShareDlg::closeEvent(QCloseEvent *event)
{
    reportClose();
    QDialog::closeEvent(event);
}

void KPreloadFileShareDlg::done(int result)
{
    // The base hides the dialog and ends exec() first, so receivers of sigCloseDlg find it already
    // hidden.
    QDialog::done(result);
    reportClose();
}
