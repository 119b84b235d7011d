/*
 * Drives one document's share page and measures how it loads, leaving document work to the panel
 * member. The path runs from init, which wires bridge and web container, through showDlg, which
 * starts the clock, to the container's load signals, which move loadProcess on and post the
 * timings. onCloseDlg reads both to tell whether the user left during a load. Browser start and
 * page load share one clock, so its restarts decide what a reported time means.
 */
#include "webshare/knewfilesharedlg.h"

#include "ipc/knuboipcclient.h"
#include "webshare/marlojshandler.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QGenericArgument>
#include <QHash>

#include "nubo_types.h"

KNewFileShareDlg::KNewFileShareDlg(QWidget *parent, const KShareFileInfo &record)
    : KShareCommonDlg(parent, record, false)
    , panel(this, QStringLiteral("1"))
{
    // First half of the relay to the page: the panel's signal is re-emitted as the dialog's own,
    // which init connects to the bridge's onNotifyToWeb.
    connect(
        &panel, &KFileShareDocumentPanel::sigNotifyToWeb, this, &KNewFileShareDlg::sigNotifyToWeb);
    connect(
        &panel, &KFileShareDocumentPanel::sigCloseRequested, this, &KNewFileShareDlg::onCloseDlg);
}

// The panel goes first, with the sub-dialogs it made, all before the base.
KNewFileShareDlg::~KNewFileShareDlg() = default;

void KNewFileShareDlg::setDlgSize(const QSize &size)
{
    onChangeDlgSize(size.width(), size.height());
}

void KNewFileShareDlg::setIsSharedFile(bool shared)
{
    panel.setSharedFile(shared);
}

QSize KNewFileShareDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(540, 540);
}

void KNewFileShareDlg::init()
{
    setModal(isFromVuviroHost());
    setWindowTitle(tr("Orvix document sharing"));
    setObjectName(QStringLiteral("KNewFileShareDlg"));
    setAttribute(Qt::WA_StyledBackground, true);

    auto *jsHandler = new MarloJsHandler(container);
    // Done ahead of the container check, so the panel has its bridge even when there is no web
    // view to connect.
    panel.attachBridge(jsHandler);
    connect(this, &KNewFileShareDlg::sigNotifyToWeb, jsHandler, &MarloJsHandler::onNotifyToWeb);

    if (!container)
        return;
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
    connect(
        container, &KxWebViewContainer::browserCreated, this, &KNewFileShareDlg::onBrowserCreated);
    connect(container, &KxWebViewContainer::loadStarted, this, &KNewFileShareDlg::onLoadStarted);
    connect(container, &KxWebViewContainer::loadFinished, this, &KNewFileShareDlg::onLoadFinished);
    connect(
        container, &KxWebViewContainer::loadError, &panel, &KFileShareDocumentPanel::onLoadError);
    connect(container, &KxWebViewContainer::renderProcAbnormalTerminate, this,
        &KNewFileShareDlg::onWebViewAbnormalTerminate);
}

QString KNewFileShareDlg::pageUrl()
{
    return panel.mainPageUrl();
}

int KNewFileShareDlg::showDlg()
{
    // Set before the dialog shows, because showUntilEnded may return only after the dialog has
    // ended and the load slots and onCloseDlg read both values meanwhile.
    loadProcess = QStringLiteral("cef_loading");
    panel.startLoadClock();
    // For an office host the open event waits for the end of the dialog's modal run.
    const int result = panel.showUntilEnded([this] { return KShareCommonDlg::showDlg(); });
    panel.postOpenEvent();
    return result;
}

void KNewFileShareDlg::onBrowserCreated()
{
    const qint64 elapsed = panel.loadElapsed();
    loadProcess = QStringLiteral("cef_loaded");
    panel.postLoadEvent(QStringLiteral("cef_load"), elapsed, true, QString());
}

void KNewFileShareDlg::onLoadStarted()
{
    // Restarting here keeps browser start out of the page's time. If the browser is up 300 ms
    // after showDlg, loading starts at 350 and ends at 1150, cef_load reports 300 and local_load
    // reports 800.
    loadProcess = QStringLiteral("local_loading");
    panel.startLoadClock();
}

void KNewFileShareDlg::onLoadFinished(bool ok)
{
    const qint64 elapsed = panel.loadElapsed();
    loadProcess = ok ? QStringLiteral("local_loaded") : QStringLiteral("local_failed");
    panel.postLoadEvent(QStringLiteral("local_load"), elapsed, ok, ok ? QString() : errorMsg());
}

void KNewFileShareDlg::onWebViewAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination status)
{
    panel.postLoadEvent(QStringLiteral("cef_abnoraml"), panel.loadElapsed(), false,
        QStringLiteral("cef render fail with code:%1").arg(int(status)));
    // Later times count from the crash. loadProcess stays as it was, so a close before the next
    // load signal reports the step reached earlier.
    panel.startLoadClock();
}

void KNewFileShareDlg::onFileTransEvent(int type, QString data)
{
    panel.onFileTransEvent(type, data);
}

void KNewFileShareDlg::onCloseDlg()
{
    // When beginClose refuses, nothing below runs: no close event, no metadata call and no second
    // done.
    if (!beginClose())
        return;
    const qint64 elapsed = panel.loadElapsed();
    if (KDcInfoC::instance()) {
        QHash<QString, QString> fields { { QStringLiteral("process"), loadProcess } };
        // The time is sent just for a load still under way. Closing 1200 ms into local_loading
        // adds a leavetime of 1200, whereas closing after local_loaded sends the process alone.
        if (loadProcess == QLatin1String("cef_loading")
            || loadProcess == QLatin1String("local_loading"))
            fields.insert(QStringLiteral("leavetime"), QString::number(elapsed));
        KFileShareDocumentPanel::postEvent(QStringLiteral("cloud_sharekweb_close"), fields);
    }
    updateFileMetadata();
    done(1);
}

void KNewFileShareDlg::updateFileMetadata()
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    if (!client || shareFileInfo.fileId.isEmpty())
        return;
    orvix::nubo::NuboIpcArg arg;
    arg.nameSpace = std::string();
    arg.method = "updataFileMetadata";
    arg.argMap = { { "fileId", shareFileInfo.fileId.toStdString() } };
    // QGenericArgument keeps the address of arg, not a copy, so arg must stay alive through this
    // call. The type is named as text, which the compiler does not check against the real type.
    client->asyncCallEx(
        QStringLiteral("nuboIpcCall"), QGenericArgument("NuboIpcArg", &arg), nullptr, QString());
}
