/*
 * Answers the calls that a folder-share page makes to its host. A call arrives as text in
 * fromJSCall, goes through the base class's asynchronous entry and reaches a slot, which reads its
 * arguments from the context and writes an answer, if it has one, to context.result(). Depending
 * on the call, the slot works on the dialog, emits a signal for whoever is connected, starts the
 * launcher with a plugin address, or sends a request to the cloud process. The dialog is held in a
 * QPointer, so a call that comes after its destruction finds null. Cloud service events go the
 * other way, as events dispatched to the page.
 */
#include "foldershare/kfoldersharejshandler20.h"

#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "core/stringhelpers.h"
#include "foldershare/foldersharelog.h"
#include "foldershare/kfoldersharedlg20.h"
#include "foldershare/sharefolderpagecalls.h"
#include "hux/huxdirs.h"
#include "hux/huxruntime.h"
#include "hux/kprocess.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentityservice.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxjsapieventhandler.h"
#include "zeqlite/kxloggerlite.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "nubo_types.h"

namespace {

const QString pageName = QStringLiteral("KFolderShareDlg20");

// Packs a whole address or JSON text into one launcher argument, so that its own '?', '&' and
// quotes cannot be mistaken for parts of the plugin address around it. The text is taken as UTF-8
// first: "a?b" becomes "YT9i".
QString base64Of(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Takes a QVariant so that page arguments can be passed straight from the map. An argument the
// page left out is an invalid variant and gives an empty string.
QString encoded(const QVariant &value)
{
    return percentEncoded(value.toString());
}

} // namespace

KFolderShareJsHandler20::KFolderShareJsHandler20(
    KxWebViewJsApiRunner *runner, KFolderShareDlg20 *dialog)
    : KxCommonJsApi(runner, nullptr)
    , dialog(dialog)
{ }

void KFolderShareJsHandler20::fromJSCall(const QString &callText)
{
    fromJSAsynCall(callText);
}

void KFolderShareJsHandler20::notifyWebPageInitialed(KxWebViewJSContext &context)
{
    Q_UNUSED(context);
    emit webPageInitialed();
}

// A width or height the page leaves out is passed to the dialog as 0, because toInt() on a missing
// value gives 0.
void KFolderShareJsHandler20::setDlgSize(KxWebViewJSContext &context)
{
    if (!dialog)
        return;
    const QVariantMap args = parseContextArgs(context);
    dialog->setDlgSize(
        args.value(QStringLiteral("width")).toInt(), args.value(QStringLiteral("height")).toInt());
    // Centring is on unless the page turns it off: a call without "center" centres, and "center":
    // false leaves the window where it is. It follows the resize so that it can work from the new
    // size.
    const bool center = args.contains(QStringLiteral("center"))
        ? args.value(QStringLiteral("center")).toBool()
        : true;
    if (center)
        dialog->moveWindowToScreenCenter();
}

void KFolderShareJsHandler20::closeDlg(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    emit sigCloseShareDlg(args.value(QStringLiteral("actionType")).toString(),
        args.value(QStringLiteral("id")).toString());
}

// A call without "succeed" counts as a failed upload, since a missing value reads as false, and no
// signal is emitted for it.
void KFolderShareJsHandler20::shareFolderUpload(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    // The page also sends "groupid" and "folderid"; the dialog knows its folder already.
    if (!args.value(QStringLiteral("succeed")).toBool())
        return;
    emit sigShareFolderUpload(args.value(QStringLiteral("type")).toString(),
        args.value(QStringLiteral("linkgroupid")).toString());
}

void KFolderShareJsHandler20::feedBack(KxWebViewJSContext &context)
{
    const QVariantMap params = parseContextArgs(context).value(QStringLiteral("params")).toMap();
    // Without a "params" map, or with "inner" missing or false, the general feedback page is used.
    // The launcher address below is built just for "inner": true.
    if (params.isEmpty() || !params.value(QStringLiteral("inner")).toBool()) {
        feedbackUrl(QStringLiteral("marlo"));
        return;
    }
    // Both the application object and its domain manager must exist before the service address is
    // asked for; otherwise nothing is opened.
    KCoreApplication *application = KCoreApplication::instance();
    if (!application || !application->getDomainMgr())
        return;
    // The address carries the session id: it goes to the launcher only, never to a log.
    const QString query
        = QStringLiteral("app_type=client&product_name=%1&app_name=%2&app_version=%3&app_dist=%4"
                         "&orvixid=%5")
              .arg(tr("Orvix Cloud Document"), QStringLiteral("marlo"), productVersion(),
                  hux::product::distribNumber(), currentSessionId());
    // The query text has no leading '?', so the configured address must already end in a way that
    // lets parameters follow directly.
    const QString address = domainUrl(QStringLiteral("feedback")) + query;
    hux::ksafe::KProcess::StartDetach(hux::dirs::compactLaunchExePath(),
        { QStringLiteral("/velmar"), QStringLiteral("plugin://pageBrowser?") + base64Of(address),
            QStringLiteral("/:showtofront") });
}

void KFolderShareJsHandler20::innerOpenUrl(KxWebViewJSContext &context)
{
    const QString text = parseContextArgs(context).value(QStringLiteral("url")).toString();
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty() || !hux::ksafe::KProcess::checkUrl(text))
        return;
    hux::ksafe::KProcess::StartDetach(hux::dirs::launchExePath(),
        { QStringLiteral("/velmar"), QStringLiteral("plugin://pageBrowser?") + base64Of(text),
            QStringLiteral("/:showtofront") });
}

void KFolderShareJsHandler20::retry(KxWebViewJSContext &context)
{
    Q_UNUSED(context);
    emit sigRetry();
}

void KFolderShareJsHandler20::moveDlgToCenter(KxWebViewJSContext &context)
{
    Q_UNUSED(context);
    emit sigMoveDlgToCenter();
}

// With the dialog gone, the "source" key is left out of the answer instead of being sent empty;
// getName and getAppName do the same.
void KFolderShareJsHandler20::getSource(KxWebViewJSContext &context)
{
    if (dialog)
        context.result()["source"] = qStringToUtf8(dialog->source);
}

void KFolderShareJsHandler20::getName(KxWebViewJSContext &context)
{
    if (dialog)
        context.result()["name"] = qStringToUtf8(dialog->name);
}

void KFolderShareJsHandler20::getIdentityState(KxWebViewJSContext &context)
{
    context.result()["identityState"] = KUserSecureIdentityService::instance()->state();
}

void KFolderShareJsHandler20::reload(KxWebViewJSContext &context)
{
    if (!dialog)
        return;
    const QString url = parseContextArgs(context).value(QStringLiteral("url")).toString();
    // The check comes before the dialog is touched, so a refused address leaves the current page
    // in place. The page gets no error in its answer, and the log line leaves the address out.
    if (!isModuleOrCloudPage(url)) {
        KxLoggerLite::writeInfo(folderShareLogTag,
            QStringLiteral("KFolderShareJsHandler20: reload of a page outside the module and the "
                           "cloud services refused"));
        return;
    }
    dialog->reload(url, pageName);
}

void KFolderShareJsHandler20::getLocalPageDir(KxWebViewJSContext &context)
{
    context.result()["dir"] = qStringToUtf8(localResDir());
}

// Replaces the page inside the same dialog instead of opening a second one. The group id travels
// in the fragment, so id 77 ends the address with "#/invite?id=77"; anything added to the address
// as a real query has to stand before the '#'.
void KFolderShareJsHandler20::showInviteMemberDlg(KxWebViewJSContext &context)
{
    if (!dialog)
        return;
    const QString linkGroupId
        = parseContextArgs(context).value(QStringLiteral("linkgroupid")).toString();
    dialog->reload(shareFolderPageUrl(KFolderShareDlg20::PageInvite)
            + QStringLiteral("#/invite?id=") + linkGroupId,
        pageName);
    // The size belongs to the invite page, so it is set along with the load, and centring is
    // requested last, after the size has changed.
    dialog->setDlgSize(480, 311);
    emit sigMoveDlgToCenter();
}

// Passes an empty group id and action, because the page supplies neither with this call.
void KFolderShareJsHandler20::refreshAttributePanel(KxWebViewJSContext &context)
{
    Q_UNUSED(context);
    if (dialog)
        dialog->refreshAttributePanel(QString(), QString());
}

void KFolderShareJsHandler20::getReportParams(KxWebViewJSContext &context)
{
    if (!dialog)
        return;
    Json::Value &result = context.result();
    result["process"] = qStringToUtf8(dialog->reportProcess);
    result["type"] = qStringToUtf8(dialog->reportType);
    result["moban_id"] = qStringToUtf8(dialog->reportMobanId);
    result["groupid"] = qStringToUtf8(dialog->reportGroupId);
    result["source"] = qStringToUtf8(dialog->source);
}

void KFolderShareJsHandler20::getCancelShareExtraParam(KxWebViewJSContext &context)
{
    if (!dialog)
        return;
    context.result()["cancelSharePositionName"] = qStringToUtf8(dialog->cancelSharePositionName());
    context.result()["showSharingCanceledDlg"] = dialog->showSharingCanceledDlg();
}

// Cuts the last part off the folder's cloud path: "Team\Docs\Plans" answers "Team\Docs". A path
// without a backslash, including the empty path before the folder's cloud data is known, leaves
// "parentFolderPath" out of the answer.
void KFolderShareJsHandler20::getParentFolderPath(KxWebViewJSContext &context)
{
    if (!dialog)
        return;
    const QString path = dialog->cloudPath();
    const int at = path.lastIndexOf(QLatin1Char('\\'));
    if (at >= 0)
        context.result()["parentFolderPath"] = qStringToUtf8(path.left(at));
}

void KFolderShareJsHandler20::getAppName(KxWebViewJSContext &context)
{
    if (dialog)
        context.result()["appName"] = qStringToUtf8(dialog->fileInfo().appName);
}

void KFolderShareJsHandler20::jumpToCloudFolder(KxWebViewJSContext &context)
{
    Q_UNUSED(context);
    if (dialog)
        dialog->jumpToCloudFolder();
}

// Needs no dialog. The page's "src" is renamed to "source" and its "data" map is nested unchanged;
// a call without "data" sends an empty object. Compact JSON keeps the launcher argument short
// before it is encoded.
void KFolderShareJsHandler20::jumpToUpgradeCompanyGroup(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    QJsonObject request;
    request.insert(QStringLiteral("action"), QStringLiteral("openDlgByRouteJs"));
    request.insert(QStringLiteral("actionType"), QStringLiteral("UpgradeToCompanyGroup"));
    request.insert(QStringLiteral("source"), args.value(QStringLiteral("src")).toString());
    request.insert(QStringLiteral("data"),
        QJsonObject::fromVariantMap(args.value(QStringLiteral("data")).toMap()));
    const QString json = QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
    hux::ksafe::KProcess::StartDetach(hux::dirs::launchExePath(),
        { QStringLiteral("/velmar"), QStringLiteral("plugin://pageStartPage?") + base64Of(json) });
}

void KFolderShareJsHandler20::notifyShareAction(KxWebViewJSContext &context)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    const QVariantMap args = parseContextArgs(context);
    const QString linkGroupId = args.value(QStringLiteral("linkGroupId")).toString();
    const QString action = args.value(QStringLiteral("action")).toString();
    // Both values are required, so an incomplete call ends here without a request and without an
    // answer to the page.
    if (!client || linkGroupId.isEmpty() || action.isEmpty())
        return;
    orvix::nubo::NuboIpcArg arg;
    arg.method = "folderShareOption";
    arg.argMap["action"] = action.toStdString();
    arg.argMap["groupId"] = linkGroupId.toStdString();
    // No receiver and no reply slot are given, so the outcome of the action does not come back
    // here. What is examined is whether the request could be sent at all.
    logWhenNotSent(QStringLiteral("folderShareOption"),
        client->asyncCallEx(QStringLiteral("nuboIpcCall"), QGenericArgument("NuboIpcArg", &arg),
            nullptr, QString()));
}

void KFolderShareJsHandler20::showTransferOwnerConfirmDlg(KxWebViewJSContext &context)
{
    if (!dialog)
        return;
    const QVariantMap args = parseContextArgs(context);
    // The values are filled in by one arg() call with six arguments, which replaces the markers in
    // a single pass. Chained arg() calls would search the inserted text again: a member named "A
    // B" is encoded as "A%20B", and the "%20" would then be taken for a marker.
    const QString query
        = QStringLiteral("?index=2&id=%1&memberid=%2&membername=%3&foldername=%4&linkgroupid=%5"
                         "&isinquickaccess=%6")
              .arg(encoded(args.value(QStringLiteral("id"))),
                  encoded(args.value(QStringLiteral("memberid"))),
                  encoded(args.value(QStringLiteral("membername"))),
                  encoded(args.value(QStringLiteral("foldername"))),
                  encoded(args.value(QStringLiteral("linkgroupid"))),
                  encoded(args.value(QStringLiteral("isinquickaccess"))));
    // The confirm page loads in this same dialog, and its size and position are adjusted after the
    // load has been asked for, in the same order as for the invite page.
    dialog->reload(shareFolderPageUrl(KFolderShareDlg20::PageTransferOwner) + query, pageName);
    dialog->setDlgSize(450, 263);
    emit sigMoveDlgToCenter();
}

void KFolderShareJsHandler20::notifyTransferOwnerSuccess(KxWebViewJSContext &context)
{
    Q_UNUSED(context);
    emit sigTransferOwnerSuccess();
}

void KFolderShareJsHandler20::notifyTransferOwnerFailed(KxWebViewJSContext &context)
{
    emit sigTranferOwnerFailed(
        parseContextArgs(context).value(QStringLiteral("errorTip")).toString());
}

// The details are dropped and the page receives a fixed payload, so the event says that something
// changed but not what; a listener has to fetch the new state itself.
void KFolderShareJsHandler20::onVipInfoChanged(QVariantMap info)
{
    Q_UNUSED(info);
    if (KxJSApiEventHandler *events = eventHandler())
        events->dispatchEvent(
            QStringLiteral("vipInfoChangedListener"), QStringLiteral("{\"result\":true}"));
}

// The name must match exactly, including case. Other cloud events are ignored here and do not
// reach the page through this slot.
void KFolderShareJsHandler20::onCloudSrvEventNotify(QString name)
{
    if (name == QLatin1String("vipInfoChanged"))
        onVipInfoChanged(QVariantMap());
}
