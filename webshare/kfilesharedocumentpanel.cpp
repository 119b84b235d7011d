/*
 * Serves the main share page inside its dialog: the address, the sub-dialogs, load telemetry and
 * finding the document. Page requests enter through attachBridge and answers leave through
 * sigNotifyToWeb. A document without a local file is located by a chain of cloud file info,
 * transfer subscription, download task and transfer end, where each answer starts the next step.
 * The file record stays in the dialog and is read from there when needed.
 */
#include "webshare/kfilesharedocumentpanel.h"

#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "ipc/knuboipcclient.h"
#include "ui/kit/kitnotices.h"
#include "ui/ksharecommondlg.h"
#include "webshare/chaineddialogs.h"
#include "webshare/kcreateenterprisedlg.h"
#include "webshare/kpermissiondlg.h"
#include "webshare/kselectcontactdlg.h"
#include "webshare/marlojshandler.h"
#include "webshare/websharelog.h"
#include "win/windowops.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kxloggerlite.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

namespace {

using webshare::logTag;
// Room for a window title, including the terminator.
constexpr int windowTitleRoom = 259;

// Any text but an empty one, "0" and "false".
bool textIsTrue(const QString &text)
{
    // "1" and "yes" are true; "False" is false, since the case of that word does not matter.
    return !text.isEmpty() && text != QLatin1String("0")
        && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

} // namespace

KFileShareDocumentPanel::KFileShareDocumentPanel(
    KShareCommonDlg *dialog, const QString &loadVersion)
    : dialog(dialog)
    , loadVersion(loadVersion)
    , transMonitor(this)
{
    // The client is shared by the process, so its answers also reach panels that did not ask.
    if (KNuboIpcClient *client = KNuboIpcClient::instance()) {
        connect(client, &KNuboIpcClient::sigGetCloudFileInfo, this,
            &KFileShareDocumentPanel::onGetCloudFileInfoFinished);
    }
    connect(&transMonitor, &KFileDownloadProcessMonitor::sigSubscribeTransNotifyResult, this,
        &KFileShareDocumentPanel::onSubscribeTransNotifyResult);
    connect(&transMonitor, &KFileDownloadProcessMonitor::sigFileTransEvent, this,
        &KFileShareDocumentPanel::onFileTransEvent);
    connect(&transMonitor, &KFileDownloadProcessMonitor::sigFileTransEnd, this,
        &KFileShareDocumentPanel::onFileTransEnd);
    // A lost answer to either awaited call ends the chain with -1, so that the page is not left
    // waiting.
    for (KAwaitedCall *call : { &cloudFileInfoCall, &fileDownTaskCall }) {
        connect(call, &KAwaitedCall::lost, this, [this, call](KAwaitedCall::End end) {
            KxLoggerLite::writeInfo(logTag,
                QStringLiteral("KFileShareDocumentPanel: the document was not located: %1 %2")
                    .arg(call->name(), KAwaitedCall::endText(end)));
            notifyOpenFileLocationFinished(-1, false, QString());
        });
    }
}

// The fields go in reverse order: the monitor before the sub-dialogs.
KFileShareDocumentPanel::~KFileShareDocumentPanel() = default;

// Read from the dialog on each call, so a record set there counts at once and no copy here can go
// stale.
KShareFileInfo KFileShareDocumentPanel::record() const
{
    return dialog->fileInfo();
}

// Null detaches the panel from its bridge, and later refreshes are then skipped. Attaching the
// same bridge twice would double its connections and run each request twice.
void KFileShareDocumentPanel::attachBridge(MarloJsHandler *bridge)
{
    jsHandler = bridge;
    if (!jsHandler)
        return;
    jsHandler->setFileInfo(record());
    connect(
        jsHandler, &MarloJsHandler::sigChangeDlgSize, dialog, &KShareCommonDlg::onChangeDlgSize);
    // The panel does not close the dialog itself; the request goes on to whoever owns it.
    connect(jsHandler, &MarloJsHandler::sigCloseShareDlg, this,
        &KFileShareDocumentPanel::sigCloseRequested);
    connect(jsHandler, &MarloJsHandler::sigShowPermissionDlg, this,
        &KFileShareDocumentPanel::onShowPermissionDlg);
    connect(jsHandler, &MarloJsHandler::sigShowContactsDlg, this,
        &KFileShareDocumentPanel::onShowContactsDlg);
    connect(jsHandler, &MarloJsHandler::sigCreateEnterpriseDlg, this,
        &KFileShareDocumentPanel::onShowCreateEnterpriseDlg);
    connect(jsHandler, &MarloJsHandler::sigOpenFileLocation, this,
        &KFileShareDocumentPanel::onOpenFileLocation);
    connect(jsHandler, &MarloJsHandler::sigUpdateFileInfo, this,
        &KFileShareDocumentPanel::onUpdateFileInfo);
}

QString KFileShareDocumentPanel::mainPageUrl() const
{
    const KShareFileInfo info = record();
    // The name "a.txt" is Base64 "YS50eHQ=" and travels as "YS50eHQ%3D". One arg call fills all
    // four places, so percent signs in the encoded name are not taken for place markers.
    return sharePageUrl(SharePageMain)
        + QStringLiteral("?fileId=%1&fileName=%2&isSharedFile=%3&shareType=%4")
              .arg(info.fileId,
                  // Base64 holds "+", "/" and "=", which a query would read otherwise.
                  QString::fromLatin1(QUrl::toPercentEncoding(
                      QString::fromLatin1(info.fileName.toUtf8().toBase64()))),
                  QString::number(sharedFile ? 1 : 0), info.sharePageType);
}

// Runs show and returns when the dialog has really ended. For the Vuviro host show may return
// while the dialog is still open, so a local event loop waits for the end; otherwise show's own
// result is returned.
int KFileShareDocumentPanel::showUntilEnded(const std::function<int()> &show)
{
    // The dialog may be deleted during show or during the loop, so it is touched after them only
    // while this guard holds.
    QPointer<KShareCommonDlg> guard(dialog);
    bool ended = false;
    // Notes an end that comes during show. Without it the loop below would wait for a signal that
    // has already gone by.
    const QMetaObject::Connection endWatch
        = connect(dialog, &QDialog::finished, this, [&ended] { ended = true; });
    int result = show();
    if (guard && dialog->isFromVuviroHost() && !ended) {
        QEventLoop loop;
        connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        // Deletion without a finished signal must end the loop too; the result is then Rejected.
        connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
        result = guard ? dialog->result() : int(QDialog::Rejected);
    }
    // The watch writes to a local variable by reference, so it must be gone before the method
    // returns.
    disconnect(endWatch);
    return result;
}

// Passes a new record to the sub-dialogs made so far, first to the dialog itself and then through
// updateFileInfo. One that is made later takes the record from openChild.
void KFileShareDocumentPanel::updateSubDialogs(const KShareFileInfo &record)
{
    if (contactDlg) {
        contactDlg->setFileInfo(record);
        contactDlg->updateFileInfo(record);
    }
    if (permissionDlg) {
        permissionDlg->setFileInfo(record);
        permissionDlg->updateFileInfo(record);
    }
    if (enterpriseDlg) {
        enterpriseDlg->setFileInfo(record);
        enterpriseDlg->updateFileInfo(record);
    }
}

// Gives up both awaited steps of the locating chain without telling the page. The monitor's
// subscription is left as it is.
void KFileShareDocumentPanel::forgetPendingAnswers()
{
    fileDownTaskCall.abandon();
    cloudFileInfoCall.abandon();
}

// ---- Telemetry ----

void KFileShareDocumentPanel::postEvent(const QString &name, const QHash<QString, QString> &fields)
{
    // Without a collector the event is dropped.
    if (KDcInfoC *collector = KDcInfoC::instance())
        collector->postGeneralEvent(name, fields, 0, 0, 1, true);
}

void KFileShareDocumentPanel::postOpenEvent() const
{
    postEvent(QStringLiteral("cloud_sharekweb_open"),
        { { QStringLiteral("action"), QStringLiteral("show") },
            { QStringLiteral("load_version"), loadVersion } });
}

void KFileShareDocumentPanel::postLoadEvent(
    const QString &process, qint64 elapsed, bool success, const QString &error) const
{
    postEvent(QStringLiteral("cloud_sharekweb_popupprocess"),
        { { QStringLiteral("process"), process },
            { QStringLiteral("loadtime"), QString::number(elapsed) },
            { QStringLiteral("result"),
                success ? QStringLiteral("success") : QStringLiteral("fail") },
            { QStringLiteral("error"), error }, { QStringLiteral("load_version"), loadVersion } });
}

void KFileShareDocumentPanel::onLoadError(
    const QString &url, const QString &errorText, int errorCode, bool &handled)
{
    Q_UNUSED(url);
    Q_UNUSED(errorCode);
    Q_UNUSED(handled);
    // The failure is only reported: the time since loading began and the error text go to
    // telemetry, and handled keeps the caller's value.
    postLoadEvent(QStringLiteral("local_load"), loadElapsed(), false, errorText);
}

// ---- Sub-dialogs ----

template <typename Dialog>
Dialog *KFileShareDocumentPanel::openChild(
    QSharedPointer<Dialog> &child, void (KFileShareDocumentPanel::*backSlot)())
{
    // Made and connected on first opening and reused afterwards, so reopening adds no second set
    // of connections. The record is the one of that first opening; updateSubDialogs brings later
    // ones.
    if (!child) {
        child = makeChainedDialog<Dialog>(dialog, record());
        // Its close request reaches the dialog's owner, as the page's own does.
        connectChainedDialog(
            dialog, child.data(), this, backSlot, &KFileShareDocumentPanel::sigCloseRequested);
    }
    // Only places the child and hides the page's dialog. Showing the child is left to the caller,
    // which can still set values first.
    placeChildAndHide(dialog, child.data());
    return child.data();
}

void KFileShareDocumentPanel::comeBackFrom(KShareCommonDlg *child)
{
    // The dialog is back on the screen before its page is told to refresh.
    returnFromChild(dialog, child);
    if (jsHandler)
        jsHandler->sendRefreshPage();
}

void KFileShareDocumentPanel::onShowContactsDlg()
{
    openChild(contactDlg, &KFileShareDocumentPanel::onCloseContactDlg);
    contactDlg->showDlg();
}

void KFileShareDocumentPanel::onCloseContactDlg()
{
    comeBackFrom(contactDlg.data());
}

void KFileShareDocumentPanel::onShowPermissionDlg()
{
    openChild(permissionDlg, &KFileShareDocumentPanel::onClosePermissionDlg);
    permissionDlg->showDlg();
}

void KFileShareDocumentPanel::onClosePermissionDlg()
{
    comeBackFrom(permissionDlg.data());
}

void KFileShareDocumentPanel::onShowCreateEnterpriseDlg(QVariantMap params)
{
    openChild(enterpriseDlg, &KFileShareDocumentPanel::onCloseCreateEnterpriseDlg);
    // Set at each opening, because the page's address and title come from these values; it must
    // precede showDlg.
    enterpriseDlg->setParams(params);
    enterpriseDlg->showDlg();
}

void KFileShareDocumentPanel::onCloseCreateEnterpriseDlg()
{
    comeBackFrom(enterpriseDlg.data());
}

// ---- Locating the document ----

void KFileShareDocumentPanel::onUpdateFileInfo(KShareFileInfo record)
{
    // Changes the dialog's record alone; sub-dialogs already made are not told here.
    dialog->setFileInfo(record);
}

// Takes one of three ways: an existing local file is shown at once with code 0, a file id starts
// the cloud chain, and without either the page gets code 1.
void KFileShareDocumentPanel::onOpenFileLocation(QString fileId, QString groupId)
{
    const KShareFileInfo info = record();
    const QString path = info.filePath;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // The window the file was opened from is preferred; the folder is opened when that window
        // cannot be brought forward.
        if (!activateOriginalWindow(info.extData))
            openFileLocation(dialog, path);
        // The local flag keeps the notification from opening the cloud disk on top of what was
        // just shown.
        notifyOpenFileLocationFinished(0, true, QString());
        return;
    }
    if (!fileId.isEmpty()) {
        // A new request of the page starts a new chain.
        fileDownTaskCall.abandon();
        KNuboIpcClient *client = KNuboIpcClient::instance();
        // The function holds the ids by reference, so it has to run before start returns. Without
        // a client it gives an empty call id.
        cloudFileInfoCall.start([client, &fileId, &groupId] {
            return client ? client->getCloudFileInfo(fileId, groupId) : QString();
        });
        return;
    }
    notifyOpenFileLocationFinished(1, false, QString());
}

void KFileShareDocumentPanel::onGetCloudFileInfoFinished(
    QString callId, QString fileId, QString groupId)
{
    // Every dialog hears every answer; the others' are not this chain's.
    if (callId.isEmpty() || callId != cloudFileInfoCall.callId())
        return;
    if (!cloudFileInfoCall.take(true, callId))
        return;
    const KShareFileInfo info = record();
    // The next steps work from the record, not from the page's ids, so an answer about another
    // document ends the chain with -1.
    if (fileId != info.fileId || groupId != info.groupId) {
        notifyOpenFileLocationFinished(-1, false, QString());
        return;
    }
    // The chain goes on in onSubscribeTransNotifyResult.
    transMonitor.subscribe();
}

void KFileShareDocumentPanel::onSubscribeTransNotifyResult(bool ok)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    if (!client)
        return;
    if (!ok) {
        fileDownTaskCall.abandon();
        notifyOpenFileLocationFinished(-1, false, QString());
        return;
    }
    const KShareFileInfo info = record();
    // The monitor learns which document to follow before the download is started, so that early
    // events can be matched.
    transMonitor.setTrackedTask(info.fileId, info.groupId, QString());
    // The reply slot is passed by name as text: renaming onFileDownTaskFinished means changing
    // this string too, and the compiler will not notice.
    fileDownTaskCall.start([this, client, &info] {
        return client->startFileDownTask(info.fileId, info.groupId, info.fileName, QString(),
            QString(), false, false, false, this, QStringLiteral("onFileDownTaskFinished"));
    });
}

void KFileShareDocumentPanel::onFileDownTaskFinished(bool ok, QString callId, KRpcResponse reply)
{
    // A reply that this call does not accept is ignored.
    if (!fileDownTaskCall.take(ok, callId))
        return;
    if (!ok) {
        notifyOpenFileLocationFinished(-1, false, QString());
        return;
    }
    // A reply without "error_code" reads as 0 and counts as success.
    const int code = reply.values.value(QStringLiteral("error_code")).toInt();
    if (code != 0) {
        notifyOpenFileLocationFinished(code, false, QString());
        return;
    }
    // A cached copy needs no transfer, so the chain ends here. Otherwise the page hears nothing
    // yet and onFileTransEnd reports the end.
    if (textIsTrue(reply.values.value(QStringLiteral("useCacheItem"))))
        notifyOpenFileLocationFinished(0, false, QString());
}

void KFileShareDocumentPanel::onFileTransEnd(int code, QString text)
{
    // Code 0 also opens the location, since the transfer is not a local hit.
    notifyOpenFileLocationFinished(code, false, text);
}

void KFileShareDocumentPanel::onFileTransEvent(int type, QString data)
{
    static const char *const names[] = {
        "event.newFileShare.notifyTransTaskCreation",
        "event.newFileShare.notifyTransFileStateChanged",
        "event.newFileShare.notifyTransFileNeedFresh",
        "event.newFileShare.notifyTransFileActioned",
    };
    // Types count from 1 and the table from 0: type 3 sends names[2], the "NeedFresh" event. Other
    // types are dropped.
    if (type < 1 || type > 4)
        return;
    emit sigNotifyToWeb(QString::fromLatin1(names[type - 1]), data);
}

// The common end of each locating attempt. It opens the location when a cloud attempt succeeded,
// then sends the result to the page.
void KFileShareDocumentPanel::notifyOpenFileLocationFinished(
    int resultCode, bool local, const QString &errorTips)
{
    const KShareFileInfo info = record();
    KNuboIpcClient *client = KNuboIpcClient::instance();
    // The order of the tests matters: the original window is tried only after a cloud success, and
    // the cloud disk opens only if that window was not activated.
    if (client && resultCode == 0 && !local && !activateOriginalWindow(info.extData))
        client->openCloudDisk(info.fileId, info.groupId);
    // A failure without text goes out as {"errorTips":"","resultCode":-1}.
    const QJsonObject payload { { QStringLiteral("resultCode"), resultCode },
        { QStringLiteral("errorTips"), errorTips } };
    emit sigNotifyToWeb(QStringLiteral("event.newFileShare.notifyOpenFileLocationFinished"),
        QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}

// Brings forward the window described by the JSON in extData. False means nothing was switched, so
// callers can fall back to another way.
bool KFileShareDocumentPanel::activateOriginalWindow(const QString &extData) const
{
    if (!openFileLocationOnOriginalWindow())
        return false;
    const QJsonObject object = QJsonDocument::fromJson(extData.toUtf8()).object();
    if (object.isEmpty())
        return false;
    const QString title = object.value(QStringLiteral("title")).toVariant().toString();
    // Going through a variant accepts the handle as a JSON number or as decimal text; anything
    // unreadable becomes 0 and is refused below.
    const quint64 window = object.value(QStringLiteral("hwnd")).toVariant().toULongLong();
    if (window == 0 || title.isEmpty())
        return false;
    // Windows reuses handles, so the one on record may by now belong to another window. The title
    // must match exactly before the switch.
    if (win::windowText(WId(window), windowTitleRoom) != title)
        return false;
    win::switchToThisWindow(WId(window), true);
    return true;
}
