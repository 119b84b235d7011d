/*
 * Hosts the share-folder web page in a frameless dialog and carries out the desktop side of what
 * the page decides. The page type has to be set before buildPageUrl and refreshAttributePanel,
 * which both branch on it; init or reload then loads an address and remembers it for onRetry.
 * Results from the page arrive in slots that refresh the attribute panel, show a toast or close
 * the window. queryCloudFileInfo runs beside this and fills the two cloud paths without which
 * jumpToCloudFolder does nothing.
 */
#include "foldershare/kfoldersharedlg20.h"
#include "foldershare/sharefolderpagecalls.h"

#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/uihelpers.h"
#include "foldershare/kfoldersharewebwidget20.h"
#include "hux/huxdirs.h"
#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "ui/kit/kitnotices.h"
#include "ui/ksharecommondlg.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kliteshadowbordertoframelesswindow.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/zeqliteprocess.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "nubo_types.h"

namespace {

const QString pageName = QStringLiteral("KFolderShareDlg20");

// The part before the last backslash; empty without one.
QString parentOf(const QString &path, bool *found)
{
    // "a\b\c" gives "a\b". Both "a" and "\a" give an empty text, and only the found flag tells the
    // missing parent of the first from the empty parent of the second.
    const int at = path.lastIndexOf(QLatin1Char('\\'));
    *found = at >= 0;
    return at >= 0 ? path.left(at) : QString();
}

// Local page paths keep their "?query" and "#route" when the web widget reads the address.
QString addressText(const QString &url)
{
    // An empty address stays empty. For the others the encoding happens here, so a space in the
    // share page's title, put in raw by buildPageUrl, leaves as %20.
    return url.isEmpty() ? url : pageAddress(url).toString(QUrl::FullyEncoded);
}

QScreen *screenOfWindow(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return nullptr;
    // A window lying across two screens belongs to the one that holds its centre. screenAt returns
    // null when the centre is outside all screens, which is why the callers check.
    return QGuiApplication::screenAt(window->frameGeometry().center());
}

} // namespace

KFolderShareDlg20::KFolderShareDlg20(QWidget *parent, const KShareFileInfo &folder)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , folder(folder)
{
    setObjectName(pageName);
    setWindowTitle(tr("Orvix CloudDisk - Folder Sharing"));
    setAttribute(Qt::WA_StyledBackground);
    // Closing destroys the dialog, so it has to be created with new, and an opener must not use a
    // plain pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    web = new KFolderShareWebWidget20(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(web);

    shadow = createShareDialogShadow(this);

    // Without a proxy the dialog still works but does not close on logout. The connection is made
    // by text, so a wrong signal or slot name shows up only at run time.
    if (KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr())
        connect(proxy, SIGNAL(loginStatusChanged()), this, SLOT(onLoginStatusChange()));
    connect(&cloudInfoCall, &KAwaitedCall::lost, this, &KFolderShareDlg20::onCloudFileInfoFailed);
    connect(&folderLookupCall, &KAwaitedCall::lost, this, &KFolderShareDlg20::onFolderLookupFailed);
}

KFolderShareDlg20::~KFolderShareDlg20() = default;

QSize KFolderShareDlg20::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(480, 328);
}

void KFolderShareDlg20::setFileInfo(const KShareFileInfo &record)
{
    folder = record;
}

void KFolderShareDlg20::setPageType(int type)
{
    page = type;
}

void KFolderShareDlg20::setCancelShareInfo(const QString &positionName, bool show)
{
    cancelShareText = positionName;
    // The flag alone does not bring about a jump: a failed path query clears it again, and
    // jumpToCloudFolder also checks the paths.
    showCanceledDlg = show;
}

void KFolderShareDlg20::setNseInfo(
    const QString &parentId, const QString &groupId, const QString &hwnd)
{
    // refreshAttributePanel sends these three along for every page type.
    nseParentId = parentId;
    nseGroupId = groupId;
    nseHwnd = hwnd;
}

void KFolderShareDlg20::setDlgSize(int width, int height)
{
    // A zero in either direction leaves the window as it is, so it is not fixed at no extent.
    if (width == 0 || height == 0)
        return;
    const QSize target(KLiteStyle::dpiScaled(width), KLiteStyle::dpiScaled(height));
    if (size() == target)
        return;
    setFixedSize(target);
    // The unscaled values are kept because onRetry feeds them back into this method. At a scale of
    // 1.5 a width of 480 becomes 720; storing 720 would make it 1080 on the retry.
    fixedWidth = width;
    fixedHeight = height;
}

// Has to be answered before jumpToCloudFolder is called, since that method does not wait for the
// paths and returns while they are empty.
void KFolderShareDlg20::queryCloudFileInfo()
{
    orvix::nubo::GetCloudFileInfoArg arg;
    arg.groudId = folder.groupId.toStdString();
    arg.fileId = folder.fileId.toStdString();
    arg.cacheOnly = true;
    arg.subFileInfo = false;
    // arg is a local held by reference, so the lambda may run only within start. The reply slot is
    // given by name and must keep it.
    cloudInfoCall.start([this, &arg] {
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("getCloudFileInfo"),
            QGenericArgument("GetCloudFileInfoArg", &arg), this,
            QStringLiteral("onGetCloudFileInfoFinished"));
    });
}

QString KFolderShareDlg20::buildPageUrl() const
{
    const QString prefix = shareFolderPageUrl(page);
    // The link group's id wins, and the file's id is used only when that one is empty.
    QString id = folder.linkGroupId.isEmpty() ? folder.fileId : folder.linkGroupId;
    switch (page) {
    case PageShare:
        // The text "0" is not empty, so the choice above lets it through. With link group "0",
        // file "12" and group "34" the page gets id=34; with an empty link group it gets id=12.
        if (id == QLatin1String("0"))
            id = folder.groupId;
        // The texts go in as they are: the page shows them with their spaces and line break.
        return prefix + QStringLiteral("/share?id=%1&f=101").arg(id)
            + QStringLiteral("&title=%1&content=%2")
                  .arg(tr("invite others synchronize"),
                      tr("{availableNumber} members can be invited to join<br>Will be sync to "
                         "local when edited"));
    case PageInviteSetting:
        return prefix + QStringLiteral("#/invite_setting?id=") + id;
    case PageInvite:
        return prefix + QStringLiteral("#/invite?id=") + id + QStringLiteral("&fileId=")
            + folder.fileId;
    case PageStopShare:
        return prefix + QStringLiteral("stop_share?id=%1&f=101").arg(folder.groupId);
    // An empty link group with file "12" gives ftype=folder and id=12. Link group "0" with group
    // "34" gives ftype=linkfolder and id=34, so type and id change together.
    case PageOnlineFolder: {
        QString type = folder.linkGroupId.isEmpty() ? QStringLiteral("folder")
                                                    : QStringLiteral("linkfolder");
        if (id == QLatin1String("0")) {
            id = folder.groupId;
            type = QStringLiteral("linkfolder");
        }
        const int feedback = hux::kcmc::support(QStringLiteral("SharedFolderFeedback")) ? 1 : 0;
        return prefix
            + QStringLiteral("?ftype=%1&id=%2&showFeedback=%3").arg(type, id).arg(feedback);
    }
    case PageTransferOwner:
        // One arg call fills all five markers in a single pass. In chained calls a name such as
        // "a+b", encoded as "a%2Bb", would bring in a new "%2" for the next call to replace. The
        // encoding also keeps an "&" in the name from ending the value.
        return prefix
            + QStringLiteral("?index=1&id=%1&linkgroupid=%2&foldername=%3&source=%4"
                             "&isinquickaccess=%5")
                  .arg(folder.fileId, folder.linkGroupId,
                      QString::fromLatin1(QUrl::toPercentEncoding(folder.fileName)), source,
                      folder.extraFlag ? QStringLiteral("true") : QStringLiteral("false"));
    // An unknown page type gives an empty address, which addressText hands on unchanged.
    default:
        return QString();
    }
}

void KFolderShareDlg20::setReportParams(const QString &process, const QString &type,
    const QString &mobanId, const QString &groupId, const QString &reportSourceText)
{
    reportProcess = process;
    reportType = type;
    reportMobanId = mobanId;
    reportGroupId = groupId;
    reportSource = reportSourceText;
}

void KFolderShareDlg20::refreshAttributePanel(const QString &groupId, const QString &action)
{
    orvix::nubo::NuboIpcArg arg;
    arg.method = "refreshAttributePanel";
    auto put
        = [&arg](const char *key, const QString &value) { arg.argMap[key] = value.toStdString(); };
    put("userId", currentUserId());
    // A group id from the page wins, because a folder shared just now can have one that the stored
    // record lacks.
    put("groupid", groupId.isEmpty() ? folder.linkGroupId : groupId);
    put("fileid", folder.fileId);
    switch (page) {
    case PageShare:
        put("actType", QStringLiteral("share"));
        break;
    case PageStopShare:
        put("actType", QStringLiteral("cancelShare"));
        break;
    case PageInviteSetting:
        // Any other action sends no actType at all. onCloseDlg passes an empty action, so on this
        // page the key is sent only after onShareFolderUpload reported "cancel".
        if (action == QLatin1String("cancel"))
            put("actType", QStringLiteral("cancelShare"));
        break;
    case PageInvite:
    case PageOnlineFolder:
        put("actType", QStringLiteral("manageMember"));
        break;
    case PageTransferOwner:
        put("actType", QStringLiteral("transferOwner"));
        break;
    default:
        break;
    }
    put("nseParentId", nseParentId);
    put("nseGroupId", nseGroupId);
    put("nseHwnd", nseHwnd);
    // No receiver and no slot are given, so a reply is not awaited; only a request that could not
    // be sent is logged.
    logWhenNotSent(QStringLiteral("refreshAttributePanel"),
        KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("nuboIpcCall"),
            QGenericArgument("NuboIpcArg", &arg), nullptr, QString()));
}

void KFolderShareDlg20::jumpToCloudFolder()
{
    if (!showCanceledDlg || folderCloudPath.isEmpty() || folderCloudIdPath.isEmpty())
        return;
    bool pathHasParent = false;
    bool idsHaveParent = false;
    const QString parentPath = parentOf(folderCloudPath, &pathHasParent);
    const QString parentIds = parentOf(folderCloudIdPath, &idsHaveParent);
    // Names and ids have to go up one level together. A folder whose path or id path has no
    // backslash has no parent to open, and the jump ends without a message.
    if (!pathHasParent || !idsHaveParent)
        return;

    // The application decides how the folder is opened, and a name outside the three groups does
    // nothing.
    const QString app = folder.appName;
    if (app == QLatin1String("homedeck") || app == QLatin1String("orvixoffice")
        || app == QLatin1String("lantern")) {
        const QVariantMap request { { QStringLiteral("action"), QStringLiteral("loadCloudFiles") },
            { QStringLiteral("path"), parentPath }, { QStringLiteral("ids"), parentIds },
            { QStringLiteral("selectId"), folder.fileId } };
        // Base64 keeps the quotes, spaces and non-ASCII names of the JSON out of the command line.
        const QByteArray json = QJsonDocument::fromVariant(request).toJson(QJsonDocument::Compact);
        zeqlite::startProcess(hux::dirs::launchExePath(),
            QStringLiteral("/velmar plugin://pageStartPage?%1 /:showtofront")
                .arg(QString::fromLatin1(json.toBase64())));
    } else if (app == QLatin1String("nubonse")) {
        orvix::nubo::OpenVirtualCloudDiskArg arg;
        arg.userId = currentUserId().toStdString();
        arg.openFrom = "marlo";
        // The folder's own path is sent here, whereas the branch above sends the parent's path and
        // names the folder in selectId.
        arg.cloudPath = folderCloudPath.toStdString();
        arg.createWhenNoExists = false;
        arg.extraParam["forceSelect"] = "true";
        logWhenNotSent(QStringLiteral("openVirtualCloudDisk"),
            KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("openVirtualCloudDisk"),
                QGenericArgument("OpenVirtualCloudDiskArg", &arg), nullptr, QString()));
    } else if (app == QLatin1String("skycrate")) {
        // Only the look-up starts here. The command itself is sent by onGetCloudFileInfo, from the
        // ids in the reply.
        folderLookupCall.start([this] {
            return KNuboIpcClient::instance()->asyncCall(QStringLiteral("getFileInfoByFileId"),
                { folder.fileId, QStringLiteral("false") }, this,
                QStringLiteral("onGetCloudFileInfo"));
        });
    }
}

void KFolderShareDlg20::init(
    const QString &url, const QString &windowName, bool showLoading, int jsApiFlag)
{
    // Kept in the caller's form, since reload converts the address itself and a converted one
    // would go through the conversion twice.
    lastUrl = url;
    web->init(addressText(url), windowName, showLoading, jsApiFlag);
}

void KFolderShareDlg20::reload(const QString &url, const QString &windowName)
{
    lastUrl = url;
    web->reload(addressText(url), windowName);
}

KxWebViewContainer *KFolderShareDlg20::webViewContainer() const
{
    return web->webViewContainer();
}

QString KFolderShareDlg20::errorPagePath()
{
    return QUrl::fromLocalFile(
        localPagePath(QStringLiteral("mui/default/res/common/web/networkError.html")))
        .toString();
}

void KFolderShareDlg20::onLoadedFinished(bool ok)
{
    KxWebViewContainer *container = webViewContainer();
    if (!ok) {
        // A failing error page is not loaded again and again.
        const QUrl errorPage(errorPagePath());
        if (container && container->loadedUrl() != errorPage)
            container->loadURL(errorPage);
        return;
    }
    // Also reached when the error page has loaded, which is how that page becomes visible after a
    // failure.
    web->showPage();
    if (container)
        setWebSessionCookies(container);
}

void KFolderShareDlg20::onCefRenderProcAbnormalTerminate(int exitCode)
{
    Q_UNUSED(exitCode);
    // The same crashReloads goes into the call for each crash, so the helper can take earlier ones
    // into account. Once it declines, the dialog closes and does not stay open without a page.
    if (!reloadAfterCrash(webViewContainer(), crashReloads))
        close();
}

void KFolderShareDlg20::showWebWidget()
{
    web->showPage();
}

void KFolderShareDlg20::onCloseDlg(const QString &actionType, const QString &id)
{
    Q_UNUSED(actionType);
    Q_UNUSED(id);
    refreshAttributePanel(QString(), QString());
    close();
}

void KFolderShareDlg20::onShareFolderUpload(QString type, QString linkGroupId)
{
    if (KNuboIpcClient *client = KNuboIpcClient::instance())
        client->refreshFolderItem(type, folder.fileId, linkGroupId);
    // toULongLong gives 0 for an empty text, for "0" and for anything not a number, so the
    // invitation hint needs a real link group id.
    if (page == PageShare && linkGroupId.toULongLong() != 0)
        toast(0, tr("File share successful, please invite members to join"));
    // The page's type serves as the action, where "cancel" matters on the invite-setting page.
    refreshAttributePanel(linkGroupId, type);
}

void KFolderShareDlg20::onRetry()
{
    // lastUrl still names the wanted page after a failure, because the error page is loaded
    // straight into the container and not stored.
    reload(lastUrl, pageName);
    setDlgSize(fixedWidth, fixedHeight);
}

void KFolderShareDlg20::moveWindowToScreenCenter()
{
    QScreen *screen = screenOfWindow(this);
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The screen's own origin is added so the window stays on its monitor: with x 1920, screen
    // width 1920 and window width 720 the result is 1920 + 600 = 2520.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void KFolderShareDlg20::onLoginStatusChange()
{
    // Other changes of the login status leave the dialog open.
    if (cloudUserLoggedOut())
        close();
}

void KFolderShareDlg20::OnTransferOwnerSuccess()
{
    toast(0, tr("Shared Folder Transfer success"));
    refreshAttributePanel(QString(), QString());
}

void KFolderShareDlg20::OnTransferOwnerFailed(const QString &message)
{
    // The page's own message is preferred. Unlike on success the panel is not refreshed.
    toast(1, message.isEmpty() ? tr("Transfer failed,please try again later") : message);
}

void KFolderShareDlg20::onGetCloudFileInfoFinished(
    bool ok, QString callId, GetCloudFileInfoResult result)
{
    if (!cloudInfoCall.take(ok, callId))
        return;
    // Both paths are required, since jumpToCloudFolder cannot use one without the other. A partial
    // answer counts as a failure.
    if (ok && result.code == 0 && !result.cloudPath.empty() && !result.cloudIdPath.empty()) {
        folderCloudPath = QString::fromStdString(result.cloudPath);
        folderCloudIdPath = QString::fromStdString(result.cloudIdPath);
    } else {
        onCloudFileInfoFailed();
    }
}

void KFolderShareDlg20::onCloudFileInfoFailed()
{
    // Switches off the jump without telling the user, who did not ask for this query; the rest of
    // the dialog goes on.
    showCanceledDlg = false;
}

void KFolderShareDlg20::onFolderLookupFailed()
{
    // The user asked for the jump: a look-up that got no answer is not left in silence.
    toast(1, tr("Network error, please retry"));
}

void KFolderShareDlg20::onGetCloudFileInfo(bool ok, QString callId, KRpcResponse reply)
{
    if (!folderLookupCall.take(ok, callId))
        return;
    if (!ok) {
        onFolderLookupFailed();
        return;
    }
    const QString fileId = reply.values.value(QStringLiteral("fileId"));
    const QString groupId = reply.values.value(QStringLiteral("groupId"));
    const QString parentFileId = reply.values.value(QStringLiteral("parentFileId"));
    // The command needs all three ids, so an incomplete reply sends nothing.
    if (fileId.isEmpty() || groupId.isEmpty() || parentFileId.isEmpty())
        return;
    // File "5", parent "3" and group "7" give "/skycrate loadCloudFiles&5&3&7". The parent comes
    // before the group, unlike the order in which they are read above.
    logWhenNotSent(QStringLiteral("cmdNotify"),
        KNuboIpcClient::instance()->asyncCall(QStringLiteral("cmdNotify"),
            { QStringLiteral("/skycrate loadCloudFiles&%1&%2&%3")
                    .arg(fileId, parentFileId, groupId) },
            nullptr, QString()));
}

void KFolderShareDlg20::onCefWidgetWinMessage(
    unsigned int window, unsigned int message, unsigned int key, unsigned int extra)
{
    Q_UNUSED(window);
    Q_UNUSED(message);
    Q_UNUSED(key);
    Q_UNUSED(extra);
}

void KFolderShareDlg20::done(int result)
{
    // Set before the base call, which hides the dialog and may lead to closeEvent while it is
    // hidden. Without the flag, finished could then be emitted a second time.
    ended = true;
    QDialog::done(result);
}

void KFolderShareDlg20::closeEvent(QCloseEvent *event)
{
    // A hidden dialog is closed without ending; its opener still hears of it.
    if (!isVisible() && !ended) {
        ended = true;
        emit finished(0);
    }
    // For a visible dialog the base class calls reject, which arrives in done above, and finished
    // is emitted from there.
    QDialog::closeEvent(event);
}

void KFolderShareDlg20::toast(int kind, const QString &text)
{
    QScreen *screen = screenOfWindow(this);
    if (!screen)
        return;
    // Callers pass kind 0 for success and 1 for failure. The last value is a sixth of the screen
    // height, 180 on a screen 1080 high.
    showToast(kind, text, 0, screen->geometry().height() / 6);
}
