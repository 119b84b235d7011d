#include "webshare/knewfilesharedlg.h"

#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "hux/huxsafe.h"
#include "ipc/knuboipcclient.h"
#include "webshare/kpermissiondlg.h"
#include "webshare/kselectcontactdlg.h"
#include "webshare/marlojshandler.h"
#include "win/windowops.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebviewcontainer.h"

// The create-enterprise dialog is built on its own; until it is there the page's request is
// only logged.
#if __has_include("webshare/kcreateenterprisedlg.h")
#include "webshare/kcreateenterprisedlg.h"
#define MARLO_HAS_ENTERPRISE_DLG 1
#endif

#include <QDir>
#include <QFileInfo>
#include <QGenericArgument>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "nubo_types.h"

namespace {

const QString logTag = QStringLiteral("Marlo");
const QString loadEvent = QStringLiteral("cloud_sharekweb_popupprocess");
// Room for a window title, including the terminator.
constexpr int windowTitleRoom = 259;

void postEvent(const QString &name, const QHash<QString, QString> &fields)
{
    if (KDcInfoC *collector = KDcInfoC::instance())
        collector->postGeneralEvent(name, fields, 0, 0, 1, true);
}

// Opens the document's folder in the file manager, with the document selected when it exists.
bool openFileLocation(const QString &path)
{
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    if (!folder.exists())
        return false;
    return hux::ksafe::exploreTo(QDir::toNativeSeparators(folder.absolutePath()), file.isFile());
}

// Any text but an empty one, "0" and "false".
bool textIsTrue(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String("0")
        && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

} // namespace

KNewFileShareDlg::KNewFileShareDlg(QWidget *parent, const KShareFileInfo &record)
    : KShareCommonDlg(parent, record, false)
    , transMonitor(this)
{
    connect(KNuboIpcClient::instance(), &KNuboIpcClient::sigGetCloudFileInfo, this,
        &KNewFileShareDlg::onGetCloudFileInfoFinished);
    connect(&transMonitor, &KFileDownloadProcessMonitor::sigSubscribeTransNotifyResult, this,
        &KNewFileShareDlg::onSubscribeTransNotifyResult);
    connect(&transMonitor, &KFileDownloadProcessMonitor::sigFileTransEvent, this,
        &KNewFileShareDlg::onFileTransEvent);
    connect(&transMonitor, &KFileDownloadProcessMonitor::sigFileTransEnd, this,
        &KNewFileShareDlg::onFileTransEnd);
}

// The fields go in reverse order: the monitor ends its subscription, then the sub-dialogs go
// with their shared pointers, all before the base.
KNewFileShareDlg::~KNewFileShareDlg() = default;

void KNewFileShareDlg::setDlgSize(const QSize &size)
{
    onChangeDlgSize(size.width(), size.height());
}

void KNewFileShareDlg::setIsSharedFile(bool shared)
{
    sharedFile = shared;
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

    jsHandler = new MarloJsHandler(container);
    jsHandler->setFileInfo(shareFileInfo);

    connect(jsHandler, &MarloJsHandler::sigChangeDlgSize, this, &KShareCommonDlg::onChangeDlgSize);
    connect(jsHandler, &MarloJsHandler::sigCloseShareDlg, this, &KNewFileShareDlg::onCloseDlg);
    connect(jsHandler, &MarloJsHandler::sigShowPermissionDlg, this,
        &KNewFileShareDlg::onShowPermissionDlg);
    connect(jsHandler, &MarloJsHandler::sigShowContactsDlg, this,
        &KNewFileShareDlg::onShowContactsDlg);
    connect(jsHandler, &MarloJsHandler::sigCreateEnterpriseDlg, this,
        &KNewFileShareDlg::onShowCreateEnterpriseDlg);
    connect(jsHandler, &MarloJsHandler::sigOpenFileLocation, this,
        &KNewFileShareDlg::onOpenFileLocation);
    connect(jsHandler, &MarloJsHandler::sigUpdateFileInfo, this,
        &KNewFileShareDlg::onUpdateFileInfo);
    connect(this, &KNewFileShareDlg::sigNotifyToWeb, jsHandler, &MarloJsHandler::onNotifyToWeb);

    if (!container)
        return;
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
    connect(container, &KxWebViewContainer::browserCreated, this,
        &KNewFileShareDlg::onBrowserCreated);
    connect(container, &KxWebViewContainer::loadStarted, this, &KNewFileShareDlg::onLoadStarted);
    connect(container, &KxWebViewContainer::loadFinished, this, &KNewFileShareDlg::onLoadFinished);
    connect(container, &KxWebViewContainer::loadError, this, &KNewFileShareDlg::onLoadError);
    connect(container, &KxWebViewContainer::renderProcAbnormalTerminate, this,
        &KNewFileShareDlg::onWebViewAbnormalTerminate);
}

QString KNewFileShareDlg::pageUrl()
{
    return sharePageUrl(SharePageMain)
        + QStringLiteral("?fileId=%1&fileName=%2&isSharedFile=%3&shareType=%4")
              .arg(shareFileInfo.fileId,
                  QString::fromLatin1(shareFileInfo.fileName.toUtf8().toBase64()),
                  QString::number(sharedFile ? 1 : 0), shareFileInfo.sharePageType);
}

int KNewFileShareDlg::showDlg()
{
    loadProcess = QStringLiteral("cef_loading");
    loadClock.start();
    const int result = KShareCommonDlg::showDlg();
    postEvent(QStringLiteral("cloud_sharekweb_open"),
        { { QStringLiteral("action"), QStringLiteral("show") },
            { QStringLiteral("load_version"), QStringLiteral("1") } });
    return result;
}

void KNewFileShareDlg::postLoadEvent(
    const QString &process, qint64 elapsed, bool success, const QString &error)
{
    postEvent(loadEvent,
        { { QStringLiteral("process"), process },
            { QStringLiteral("loadtime"), QString::number(elapsed) },
            { QStringLiteral("result"), success ? QStringLiteral("success") : QStringLiteral("fail") },
            { QStringLiteral("error"), error },
            { QStringLiteral("load_version"), QStringLiteral("1") } });
}

void KNewFileShareDlg::onBrowserCreated()
{
    const qint64 elapsed = loadClock.isValid() ? loadClock.elapsed() : 0;
    loadProcess = QStringLiteral("cef_loaded");
    postLoadEvent(QStringLiteral("cef_load"), elapsed, true, QString());
}

void KNewFileShareDlg::onLoadStarted()
{
    loadProcess = QStringLiteral("local_loading");
    loadClock.start();
}

void KNewFileShareDlg::onLoadFinished(bool ok)
{
    const qint64 elapsed = loadClock.isValid() ? loadClock.elapsed() : 0;
    loadProcess = ok ? QStringLiteral("local_loaded") : QStringLiteral("local_failed");
    postLoadEvent(QStringLiteral("local_load"), elapsed, ok, ok ? QString() : errorMsg());
}

void KNewFileShareDlg::onLoadError(
    const QString &url, const QString &errorText, int errorCode, bool &handled)
{
    Q_UNUSED(url);
    Q_UNUSED(errorCode);
    Q_UNUSED(handled);
    const qint64 elapsed = loadClock.isValid() ? loadClock.elapsed() : 0;
    postLoadEvent(QStringLiteral("local_load"), elapsed, false, errorText);
}

void KNewFileShareDlg::onWebViewAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination status)
{
    const qint64 elapsed = loadClock.isValid() ? loadClock.elapsed() : 0;
    postLoadEvent(QStringLiteral("cef_abnoraml"), elapsed, false,
        QStringLiteral("cef render fail with code:%1").arg(int(status)));
    loadClock.start();
}

void KNewFileShareDlg::onCloseDlg()
{
    const qint64 elapsed = loadClock.isValid() ? loadClock.elapsed() : 0;
    if (KDcInfoC::instance()) {
        QHash<QString, QString> fields { { QStringLiteral("process"), loadProcess } };
        if (loadProcess == QLatin1String("cef_loading")
            || loadProcess == QLatin1String("local_loading"))
            fields.insert(QStringLiteral("leavetime"), QString::number(elapsed));
        postEvent(QStringLiteral("cloud_sharekweb_close"), fields);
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
    client->asyncCallEx(QStringLiteral("nuboIpcCall"), QGenericArgument("NuboIpcArg", &arg),
        nullptr, QString());
}

// ---- Sub-dialogs ----

void KNewFileShareDlg::connectChild(KShareCommonDlg *child, const char *backSlot)
{
    connect(child, SIGNAL(sigBackToLastDialog()), this, backSlot);
    connect(child, &KShareCommonDlg::sigCloseShareDialog, this, &KNewFileShareDlg::onCloseDlg);
    connect(child, &QDialog::finished, this, &KShareCommonDlg::onCloseShareDlg);
}

void KNewFileShareDlg::placeChildAndHide(KShareCommonDlg *child)
{
    const QRect here = geometry();
    child->move(here.x() + here.width() / 2 - child->sizeHint().width() / 2, here.y());
    setDlgVisible(false);
}

void KNewFileShareDlg::returnFromChild(KShareCommonDlg *child)
{
    if (child) {
        move(child->x() + child->sizeHint().width() / 2 - geometry().width() / 2, child->y());
        child->setDlgVisible(false);
    }
    setDlgVisible(true);
    if (jsHandler)
        jsHandler->sendRefreshPage();
}

void KNewFileShareDlg::onShowContactsDlg()
{
    if (!contactDlg) {
        contactDlg = QSharedPointer<KSelectContactDlg>(
            new KSelectContactDlg(isFromVuviroHost() ? this : nullptr, shareFileInfo),
            [](KSelectContactDlg *dialog) { delete dialog; });
        connectChild(contactDlg.data(), SLOT(onCloseContactDlg()));
    }
    placeChildAndHide(contactDlg.data());
    contactDlg->showDlg();
}

void KNewFileShareDlg::onCloseContactDlg()
{
    returnFromChild(contactDlg.data());
}

void KNewFileShareDlg::onShowPermissionDlg()
{
    if (!permissionDlg) {
        permissionDlg = QSharedPointer<KPermissionDlg>(
            new KPermissionDlg(isFromVuviroHost() ? this : nullptr, shareFileInfo),
            [](KPermissionDlg *dialog) { delete dialog; });
        connectChild(permissionDlg.data(), SLOT(onClosePermissionDlg()));
    }
    placeChildAndHide(permissionDlg.data());
    permissionDlg->showDlg();
}

void KNewFileShareDlg::onClosePermissionDlg()
{
    returnFromChild(permissionDlg.data());
}

void KNewFileShareDlg::onShowCreateEnterpriseDlg(QVariantMap params)
{
#ifdef MARLO_HAS_ENTERPRISE_DLG
    if (!createEnterpriseDlg) {
        createEnterpriseDlg = QSharedPointer<KCreateEnterpriseDlg>(
            new KCreateEnterpriseDlg(isFromVuviroHost() ? this : nullptr, shareFileInfo),
            [](KCreateEnterpriseDlg *dialog) { delete dialog; });
        connectChild(createEnterpriseDlg.data(), SLOT(onCloseCreateEnterpriseDlg()));
    }
    placeChildAndHide(createEnterpriseDlg.data());
    createEnterpriseDlg->setParams(params);
    createEnterpriseDlg->showDlg();
#else
    Q_UNUSED(params);
    KxLoggerLite::writeInfo(logTag, QStringLiteral("KNewFileShareDlg: no enterprise dialog"));
#endif
}

void KNewFileShareDlg::onCloseCreateEnterpriseDlg()
{
#ifdef MARLO_HAS_ENTERPRISE_DLG
    returnFromChild(createEnterpriseDlg.data());
#else
    returnFromChild(nullptr);
#endif
}

// ---- Locating the document ----

void KNewFileShareDlg::onUpdateFileInfo(KShareFileInfo record)
{
    setFileInfo(record);
}

void KNewFileShareDlg::onOpenFileLocation(QString fileId, QString groupId)
{
    const QString path = shareFileInfo.filePath;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        if (!activateOriginalWindow(shareFileInfo.extData))
            openFileLocation(path);
        notifyOpenFileLocationFinished(0, true, QString());
        return;
    }
    if (!fileId.isEmpty()) {
        cloudFileInfoCallId = KNuboIpcClient::instance()->getCloudFileInfo(fileId, groupId);
        return;
    }
    notifyOpenFileLocationFinished(1, false, QString());
}

void KNewFileShareDlg::onGetCloudFileInfoFinished(QString callId, QString fileId, QString groupId)
{
    if (callId.isEmpty() || callId != cloudFileInfoCallId || fileId != shareFileInfo.fileId
        || groupId != shareFileInfo.groupId)
        return;
    transMonitor.subscribe();
}

void KNewFileShareDlg::onSubscribeTransNotifyResult(bool ok)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    if (!client)
        return;
    if (!ok) {
        fileDownTaskCallId.clear();
        notifyOpenFileLocationFinished(-1, false, QString());
        return;
    }
    transMonitor.setTrackedTask(shareFileInfo.fileId, shareFileInfo.groupId, QString());
    fileDownTaskCallId = client->startFileDownTask(shareFileInfo.fileId, shareFileInfo.groupId,
        shareFileInfo.fileName, QString(), QString(), false, false, false, this,
        QStringLiteral("onFileDownTaskFinished"));
}

void KNewFileShareDlg::onFileDownTaskFinished(bool ok, QString callId, KRpcResponse reply)
{
    if (callId.isEmpty() || callId != fileDownTaskCallId)
        return;
    if (!ok) {
        notifyOpenFileLocationFinished(-1, false, QString());
        return;
    }
    const int code = reply.values.value(QStringLiteral("error_code")).toInt();
    if (code != 0) {
        notifyOpenFileLocationFinished(code, false, QString());
        return;
    }
    if (textIsTrue(reply.values.value(QStringLiteral("useCacheItem"))))
        notifyOpenFileLocationFinished(0, false, QString());
}

void KNewFileShareDlg::onFileTransEnd(int code, QString text)
{
    notifyOpenFileLocationFinished(code, false, text);
}

void KNewFileShareDlg::onFileTransEvent(int type, QString data)
{
    static const char *const names[] = {
        "event.newFileShare.notifyTransTaskCreation",
        "event.newFileShare.notifyTransFileStateChanged",
        "event.newFileShare.notifyTransFileNeedFresh",
        "event.newFileShare.notifyTransFileActioned",
    };
    if (type < 1 || type > 4)
        return;
    emit sigNotifyToWeb(QString::fromLatin1(names[type - 1]), data);
}

void KNewFileShareDlg::notifyOpenFileLocationFinished(
    int resultCode, bool local, const QString &errorTips)
{
    if (resultCode == 0 && !local && !activateOriginalWindow(shareFileInfo.extData))
        KNuboIpcClient::instance()->openCloudDisk(shareFileInfo.fileId, shareFileInfo.groupId);
    const QJsonObject payload { { QStringLiteral("resultCode"), resultCode },
        { QStringLiteral("errorTips"), errorTips } };
    emit sigNotifyToWeb(QStringLiteral("event.newFileShare.notifyOpenFileLocationFinished"),
        QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}

bool KNewFileShareDlg::activateOriginalWindow(const QString &extData)
{
    if (!openFileLocationOnOriginalWindow())
        return false;
    const QJsonObject object = QJsonDocument::fromJson(extData.toUtf8()).object();
    if (object.isEmpty())
        return false;
    const QString title = object.value(QStringLiteral("title")).toVariant().toString();
    const quint64 window = object.value(QStringLiteral("hwnd")).toVariant().toULongLong();
    if (window == 0 || title.isEmpty())
        return false;
    if (win::windowText(WId(window), windowTitleRoom) != title)
        return false;
    win::switchToThisWindow(WId(window), true);
    return true;
}
