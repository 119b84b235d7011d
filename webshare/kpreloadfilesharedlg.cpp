#include "webshare/kpreloadfilesharedlg.h"

#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "hux/huxsafe.h"
#include "ipc/knuboipcclient.h"
#include "webshare/kpreloadcefcontainermgr.h"
#include "webshare/marlojshandler.h"
#include "win/windowops.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebviewcontainer.h"

#if __has_include("webshare/kselectcontactdlg.h")
#include "webshare/kselectcontactdlg.h"
#define MARLO_HAS_CONTACT_DLG 1
#endif
#if __has_include("webshare/kpermissiondlg.h")
#include "webshare/kpermissiondlg.h"
#define MARLO_HAS_PERMISSION_DLG 1
#endif
#if __has_include("webshare/kcreateenterprisedlg.h")
#include "webshare/kcreateenterprisedlg.h"
#define MARLO_HAS_ENTERPRISE_DLG 1
#endif

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

const QString logTag = QStringLiteral("Marlo");
const QString okPayload = QStringLiteral("{\"callstatus\":\"ok\"}");
// Room for a window title, including the terminator.
constexpr int windowTitleRoom = 259;

void postEvent(const QString &name, const QHash<QString, QString> &fields)
{
    if (KDcInfoC *collector = KDcInfoC::instance())
        collector->postGeneralEvent(name, fields, 0, 0, 1, true);
}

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

KPreloadFileShareDlg::KPreloadFileShareDlg(QWidget *parent, const KShareFileInfo &record)
    : KShareCommonDlg(parent, record, true)
    , transMonitor(this)
{
    if (KNuboIpcClient *client = KNuboIpcClient::instance()) {
        connect(client, &KNuboIpcClient::sigGetCloudFileInfo, this,
            &KPreloadFileShareDlg::onGetCloudFileInfoFinished);
    }
    connect(&transMonitor, &KFileDownloadProcessMonitor::sigSubscribeTransNotifyResult, this,
        &KPreloadFileShareDlg::onSubscribeTransNotifyResult);
    connect(&transMonitor, &KFileDownloadProcessMonitor::sigFileTransEvent, this,
        &KPreloadFileShareDlg::onFileTransEvent);
    connect(&transMonitor, &KFileDownloadProcessMonitor::sigFileTransEnd, this,
        &KPreloadFileShareDlg::onFileTransEnd);
}

// The sub-dialogs go with their shared pointers before the base.
KPreloadFileShareDlg::~KPreloadFileShareDlg()
{
    createEnterpriseDlg.reset();
    permissionDlg.reset();
    contactDlg.reset();
}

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
    sharedFile = shared;
}

void KPreloadFileShareDlg::init()
{
    setModal(isFromVuviroHost());
    setWindowTitle(tr("Orvix document sharing"));
    setObjectName(QStringLiteral("KPreloadFileShareDlg"));
    setAttribute(Qt::WA_StyledBackground, true);
    if (container)
        connect(container, &KxWebViewContainer::loadError, this, &KPreloadFileShareDlg::onLoadError);
}

void KPreloadFileShareDlg::setupBridge()
{
    if (bridgeSetUp)
        return;
    loadClock.start();
    bridgeSetUp = true;
    KPreloadCefContainerMgr *containers = KPreloadCefContainerMgr::instance();
    if (!container || !containers)
        return;
    jsHandler = containers->bridgeForContainer(quint64(quintptr(container)));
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
    connectBridgeSignals();
}

void KPreloadFileShareDlg::connectBridgeSignals()
{
    if (!jsHandler)
        return;
    jsHandler->setFileInfo(shareFileInfo);
    connect(jsHandler, &MarloJsHandler::sigChangeDlgSize, this, &KShareCommonDlg::onChangeDlgSize);
    connect(jsHandler, &MarloJsHandler::sigCloseShareDlg, this, &KPreloadFileShareDlg::onCloseDlg);
    connect(jsHandler, &MarloJsHandler::sigShowPermissionDlg, this,
        &KPreloadFileShareDlg::onShowPermissionDlg);
    connect(jsHandler, &MarloJsHandler::sigShowContactsDlg, this,
        &KPreloadFileShareDlg::onShowContactsDlg);
    connect(jsHandler, &MarloJsHandler::sigCreateEnterpriseDlg, this,
        &KPreloadFileShareDlg::onShowCreateEnterpriseDlg);
    connect(jsHandler, &MarloJsHandler::sigOpenFileLocation, this,
        &KPreloadFileShareDlg::onOpenFileLocation);
    connect(jsHandler, &MarloJsHandler::sigUpdateFileInfo, this,
        &KPreloadFileShareDlg::onUpdateFileInfo);
    connect(this, &KPreloadFileShareDlg::sigNotifyToWeb, jsHandler, &MarloJsHandler::onNotifyToWeb);
}

bool KPreloadFileShareDlg::reloadIfNeeded()
{
    if (!jsHandler)
        return false;
    if (jsHandler->isPreloadFinished())
        return true;
    if (jsHandler->needReloadPreload() && container)
        container->loadURL(QUrl(pageAddress(pageUrl())));
    return false;
}

QString KPreloadFileShareDlg::pageUrl()
{
    if (!renderCrashed)
        return sharePageUrl(SharePagePreload);
    return sharePageUrl(SharePageMain)
        + QStringLiteral("?fileId=%1&fileName=%2&isSharedFile=%3&shareType=%4")
              .arg(shareFileInfo.fileId,
                  QString::fromLatin1(shareFileInfo.fileName.toUtf8().toBase64()),
                  QString::number(sharedFile ? 1 : 0), shareFileInfo.sharePageType);
}

int KPreloadFileShareDlg::showDlg()
{
    if (!jsHandler || !jsHandler->isPreloadFinished()) {
        KxLoggerLite::writeInfo(logTag, QStringLiteral("[showDlg] invalid param"));
        return -1;
    }
    postEvent(QStringLiteral("cloud_sharekweb_open"),
        { { QStringLiteral("action"), QStringLiteral("show") },
            { QStringLiteral("load_version"), QStringLiteral("2") } });
    jsHandler->setFileInfo(shareFileInfo);
    if (container)
        setWebSessionCookies(container);
    inUse = true;
    notifyShown(true);
    setDlgVisible(true);
    if (firstShowPending) {
        firstShowPending = false;
        if (isFromVuviroHost())
            exec();
    }
    return 0;
}

void KPreloadFileShareDlg::notifyShown(bool shown)
{
    if (shown) {
        emit sigNotifyToWeb(QStringLiteral("event.newFileShare.showShareDialog"), okPayload);
        return;
    }
    emit sigNotifyToWeb(QStringLiteral("event.newFilseShare.hideDialog"), okPayload);
    // The next document must not inherit this one's pending answers.
    fileDownTaskCallId.clear();
    cloudFileInfoCallId.clear();
    if (jsHandler) {
        jsHandler->resetPreloadState();
        jsHandler->resetForNewDocument();
    }
}

void KPreloadFileShareDlg::updateFileInfo(const KShareFileInfo &record)
{
    if (jsHandler)
        jsHandler->setFileInfo(record);
#ifdef MARLO_HAS_CONTACT_DLG
    if (contactDlg) {
        contactDlg->setFileInfo(record);
        contactDlg->updateFileInfo(record);
    }
#endif
#ifdef MARLO_HAS_PERMISSION_DLG
    if (permissionDlg) {
        permissionDlg->setFileInfo(record);
        permissionDlg->updateFileInfo(record);
    }
#endif
#ifdef MARLO_HAS_ENTERPRISE_DLG
    if (createEnterpriseDlg) {
        createEnterpriseDlg->setFileInfo(record);
        createEnterpriseDlg->updateFileInfo(record);
    }
#endif
}

void KPreloadFileShareDlg::onLoadError(
    const QString &url, const QString &errorText, int errorCode, bool &handled)
{
    Q_UNUSED(url);
    Q_UNUSED(errorCode);
    Q_UNUSED(handled);
    const qint64 elapsed = loadClock.isValid() ? loadClock.elapsed() : 0;
    postEvent(QStringLiteral("cloud_sharekweb_popupprocess"),
        { { QStringLiteral("process"), QStringLiteral("local_load") },
            { QStringLiteral("loadtime"), QString::number(elapsed) },
            { QStringLiteral("result"), QStringLiteral("fail") },
            { QStringLiteral("error"), errorText },
            { QStringLiteral("load_version"), QStringLiteral("2") } });
}

// ---- Closing ----

void KPreloadFileShareDlg::reportClose()
{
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
    QDialog::done(result);
    reportClose();
}

// ---- Sub-dialogs ----

void KPreloadFileShareDlg::connectChild(KShareCommonDlg *child, const char *backSlot)
{
    connect(child, SIGNAL(sigBackToLastDialog()), this, backSlot);
    connect(child, &KShareCommonDlg::sigCloseShareDialog, this, &KPreloadFileShareDlg::onCloseDlg);
    connect(child, &QDialog::finished, this, &KShareCommonDlg::onCloseShareDlg);
}

void KPreloadFileShareDlg::placeChildAndHide(KShareCommonDlg *child)
{
    const QRect here = geometry();
    child->move(here.x() + here.width() / 2 - child->sizeHint().width() / 2, here.y());
    setDlgVisible(false);
}

void KPreloadFileShareDlg::returnFromChild(KShareCommonDlg *child)
{
    if (child) {
        move(child->x() + child->sizeHint().width() / 2 - geometry().width() / 2, child->y());
        child->setDlgVisible(false);
    }
    setDlgVisible(true);
    if (jsHandler)
        jsHandler->sendRefreshPage();
}

void KPreloadFileShareDlg::onShowContactsDlg()
{
#ifdef MARLO_HAS_CONTACT_DLG
    if (!contactDlg) {
        contactDlg = QSharedPointer<KSelectContactDlg>(
            new KSelectContactDlg(isFromVuviroHost() ? this : nullptr, shareFileInfo),
            [](KSelectContactDlg *dialog) { delete dialog; });
        connectChild(contactDlg.data(), SLOT(onCloseContactDlg()));
    }
    placeChildAndHide(contactDlg.data());
    contactDlg->showDlg();
#else
    KxLoggerLite::writeInfo(logTag, QStringLiteral("KPreloadFileShareDlg: no contacts dialog"));
#endif
}

void KPreloadFileShareDlg::onCloseContactDlg()
{
#ifdef MARLO_HAS_CONTACT_DLG
    returnFromChild(contactDlg.data());
#else
    returnFromChild(nullptr);
#endif
}

void KPreloadFileShareDlg::onShowPermissionDlg()
{
#ifdef MARLO_HAS_PERMISSION_DLG
    if (!permissionDlg) {
        permissionDlg = QSharedPointer<KPermissionDlg>(
            new KPermissionDlg(isFromVuviroHost() ? this : nullptr, shareFileInfo),
            [](KPermissionDlg *dialog) { delete dialog; });
        connectChild(permissionDlg.data(), SLOT(onClosePermissionDlg()));
    }
    placeChildAndHide(permissionDlg.data());
    permissionDlg->showDlg();
#else
    KxLoggerLite::writeInfo(logTag, QStringLiteral("KPreloadFileShareDlg: no permission dialog"));
#endif
}

void KPreloadFileShareDlg::onClosePermissionDlg()
{
#ifdef MARLO_HAS_PERMISSION_DLG
    returnFromChild(permissionDlg.data());
#else
    returnFromChild(nullptr);
#endif
}

void KPreloadFileShareDlg::onShowCreateEnterpriseDlg(QVariantMap params)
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
    KxLoggerLite::writeInfo(logTag, QStringLiteral("KPreloadFileShareDlg: no enterprise dialog"));
#endif
}

void KPreloadFileShareDlg::onCloseCreateEnterpriseDlg()
{
#ifdef MARLO_HAS_ENTERPRISE_DLG
    returnFromChild(createEnterpriseDlg.data());
#else
    returnFromChild(nullptr);
#endif
}

// ---- Locating the document ----

void KPreloadFileShareDlg::onUpdateFileInfo(KShareFileInfo record)
{
    setFileInfo(record);
}

void KPreloadFileShareDlg::onOpenFileLocation(QString fileId, QString groupId)
{
    const QString path = shareFileInfo.filePath;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        if (!activateOriginalWindow(shareFileInfo.extData))
            openFileLocation(path);
        notifyOpenFileLocationFinished(0, true, QString());
        return;
    }
    if (!fileId.isEmpty()) {
        if (KNuboIpcClient *client = KNuboIpcClient::instance())
            cloudFileInfoCallId = client->getCloudFileInfo(fileId, groupId);
        return;
    }
    notifyOpenFileLocationFinished(1, false, QString());
}

void KPreloadFileShareDlg::onGetCloudFileInfoFinished(
    QString callId, QString fileId, QString groupId)
{
    if (callId.isEmpty() || callId != cloudFileInfoCallId || fileId != shareFileInfo.fileId
        || groupId != shareFileInfo.groupId)
        return;
    transMonitor.subscribe();
}

void KPreloadFileShareDlg::onSubscribeTransNotifyResult(bool ok)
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

void KPreloadFileShareDlg::onFileDownTaskFinished(bool ok, QString callId, KRpcResponse reply)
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

void KPreloadFileShareDlg::onFileTransEnd(int code, QString text)
{
    notifyOpenFileLocationFinished(code, false, text);
}

void KPreloadFileShareDlg::onFileTransEvent(int type, QString data)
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

void KPreloadFileShareDlg::notifyOpenFileLocationFinished(
    int resultCode, bool local, const QString &errorTips)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    if (client && resultCode == 0 && !local && !activateOriginalWindow(shareFileInfo.extData))
        client->openCloudDisk(shareFileInfo.fileId, shareFileInfo.groupId);
    const QJsonObject payload { { QStringLiteral("resultCode"), resultCode },
        { QStringLiteral("errorTips"), errorTips } };
    emit sigNotifyToWeb(QStringLiteral("event.newFileShare.notifyOpenFileLocationFinished"),
        QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}

bool KPreloadFileShareDlg::activateOriginalWindow(const QString &extData)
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
