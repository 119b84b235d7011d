/*
 * Holds what the creation dialogs and their bridges share: the calls to the cloud process, the
 * JSON answers for the page, and the window, crash and login helpers. sendCreateLinkFolder starts
 * an awaited call, whose reply becomes page JSON in createLinkFolderAnswer and whose loss becomes
 * the same kind of JSON in createLinkFolderLostAnswer. A successful reply also fills the
 * KCreatedFolderInfo from which the path helpers build arguments for sendOpenNewShareFolder.
 */
#include "foldershare/sharefolderpagecalls.h"

#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "core/stringhelpers.h"
#include "core/uihelpers.h"
#include "foldershare/foldersharelog.h"
#include "ipc/kawaitedcall.h"
#include "ipc/knuboipcclient.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxcommonloadingwidget.h"
#include "zeqlite/kxcommonwebwidget.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/webview/kxwebvieworiginpolicy.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include "nubo_types.h"

namespace {

// Compared with > before the count is raised, so counts 0 to 6 reload, seven times in all, and a
// count of 7 does not.
const int crashReloadLimit = 6;

} // namespace

void fillUserLoginInfo(Json::Value &result)
{
    KNuboIpcLoginCache login;
    if (KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr())
        proxy->getUserLoginInfo(login);
    result["logined"] = login.isLogined;
    // The user id and session id are blanked unless the user is logged in; the nickname and avatar
    // are sent either way.
    result["userid"] = login.isLogined ? qStringToUtf8(login.userId) : std::string();
    result["orvixkey"] = login.isLogined ? qStringToUtf8(login.sessionId) : std::string();
    result["nickname"] = qStringToUtf8(login.nickname);
    result["usertype"] = qStringToUtf8(cloudUserType());
    result["avatar"] = imageFileToPngBase64(login.avatarPath).toStdString();
}

void sendCreateLinkFolder(
    KAwaitedCall &call, const QString &parentId, const QString &folderName, QObject *receiver)
{
    const std::map<std::string, std::string> argMap { { "userId", qStringToUtf8(currentUserId()) },
        { "groupid", std::string() }, { "parentId", qStringToUtf8(parentId) },
        { "fileid", std::string() }, { "name", qStringToUtf8(folderName) } };
    // The lambda holds argMap by reference, so it must run before this function returns.
    call.start([&argMap, receiver] {
        return KNuboIpcClient::instance()->nuboIpcCall(QStringLiteral("createLinkFolder"), argMap,
            receiver, QStringLiteral("onCreateLinkFolderFinishes"));
    });
}

QString createLinkFolderAnswer(
    const NuboIpcResult &reply, KCreatedFolderInfo &folder, const QString &type, bool withType)
{
    const QString outcome = mapText(reply.result, "result");
    QJsonObject answer { { QStringLiteral("result"), outcome } };
    if (withType)
        answer.insert(QStringLiteral("type"), type);
    if (outcome == QLatin1String("ok")) {
        for (const char *key : { "folderid", "groupid", "linkgroupid", "name" })
            answer.insert(QLatin1String(key), mapText(reply.result, key));
        // Order matters in this initialiser: the link group id comes before the group id, the
        // reverse of the key list above.
        folder = { mapText(reply.result, "folderid"), mapText(reply.result, "linkgroupid"),
            mapText(reply.result, "groupid"), mapText(reply.result, "name") };
    } else {
        // On failure folder is left alone and the page gets the reply's msg instead of the ids.
        answer.insert(QStringLiteral("msg"), mapText(reply.result, "msg"));
    }
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

QString createLinkFolderLostAnswer(const QString &type, bool withType)
{
    // Has the result and msg keys of a failed reply, so the page can handle both alike.
    QJsonObject answer { { QStringLiteral("result"), QStringLiteral("fail") },
        { QStringLiteral("msg"),
            QCoreApplication::translate("ShareFolderPages", "Network error, please retry") } };
    if (withType)
        answer.insert(QStringLiteral("type"), type);
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

void sendOpenNewShareFolder(const std::map<std::string, std::string> &argMap)
{
    // No receiver and no slot name: the reply is not followed, and only a call that could not be
    // sent is logged.
    logWhenNotSent(QStringLiteral("openNewShareFolder"),
        KNuboIpcClient::instance()->nuboIpcCall(
            QStringLiteral("openNewShareFolder"), argMap, nullptr, QString()));
}

void logWhenNotSent(const QString &method, const QString &callId)
{
    if (callId.isEmpty())
        KxLoggerLite::writeInfo(folderShareLogTag,
            QStringLiteral("%1 could not be sent to the cloud process").arg(method));
}

QString createdFolderPath(const QString &parentPath, const KCreatedFolderInfo &folder)
{
    // For the parent path Docs and the name Plan the result is Docs\Plan.
    return parentPath + QLatin1Char('\\') + folder.name;
}

QString createdFolderPathId(const QString &parentPathId, const KCreatedFolderInfo &folder)
{
    // The literal is a backslash, a zero and an at sign, so parent 12 and link group 34 give
    // 12\0@34.
    return parentPathId + QStringLiteral("\\0@") + folder.linkGroupId;
}

bool isModuleOrCloudPage(const QString &url)
{
    return KxWebViewOriginPolicy::isTrustedPage(pageAddress(url));
}

QString folderNetworkErrorPage()
{
    return localPagePath(QStringLiteral("mui/default/res/common/web/networkError.html"));
}

QWidget *createFolderLoadingWidget(QWidget *parent)
{
    return new KxCommonLoadingWidget(parent, QStringLiteral("res:/res/marlo/gif/loading.gif"));
}

bool reloadAfterCrash(KxWebViewContainer *container, int &crashReloads)
{
    if (crashReloads > crashReloadLimit)
        return false;
    // A missing container still counts as a reload and returns true, so the dialog stays open.
    if (container)
        container->loadURL(container->loadedUrl());
    ++crashReloads;
    return true;
}

void connectRenderProcessCrash(KxCommonWebWidget *widget)
{
    KxWebViewContainer *container = widget->webViewContainer();
    if (container && container->getWebView()) {
        QObject::connect(container->getWebView(), &KxWebView::renderProcAbnormalTerminate, widget,
            &KxCommonWebWidget::onCefRenderProcAbnormalTerminate);
    }
}

bool cloudUserLoggedOut()
{
    KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr();
    // A missing proxy does not count as a logout, so the dialog stays open.
    if (!proxy)
        return false;
    KNuboIpcLoginCache login;
    proxy->getUserLoginInfo(login);
    return !login.isLogined;
}

void moveToPrimaryScreenCenter(QWidget *widget)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect screen = primary->geometry();
    // An 800 x 440 window on a 1920 x 1080 screen goes to x 560, y 320.
    widget->move((screen.width() - widget->width()) / 2, (screen.height() - widget->height()) / 2);
}
