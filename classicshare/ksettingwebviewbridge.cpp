/*
 * Answers calls from a web page, either at once through the call's context or later through a
 * callback the page names. A web request is checked against the cloud addresses, started as an
 * awaited call that carries the callback name, and ends in the completion slot or in the failure
 * handler. Both endings build a JSON object with a "callstatus" and hand it to the page through
 * one shared function. The smaller calls read the stored file id or the membership, forward usage
 * parameters, or are turned into signals.
 */
#include "classicshare/ksettingwebviewbridge.h"

#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/stringhelpers.h"
#include "ipc/kawaitedcall.h"
#include "ipc/knuboipcclient.h"
#include "quill/kmemberuser.h"
#include "services/telemetry/kinfocollectmanager.h"
#include "services/telemetry/ksharefiledlginfocollector.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QJsonDocument>
#include <QUrl>

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

namespace {

const QString upgradePayParams
    = QStringLiteral("cloud_space_disk&position=upgrade_svip&component=public&payconfig=pc_svip");

// Gives JSON on a single line, without indentation.
std::string fastWrite(const Json::Value &value)
{
    Json::FastWriter writer;
    return writer.write(value);
}

// Requests carry the user's session: they may only go to the cloud services' own addresses.
bool isCloudAddress(const QString &address)
{
    // Without an application object or a domain manager no address can be confirmed, so the answer
    // is false.
    KCoreApplication *application = KCoreApplication::instance();
    KDomainMgr *domains = application ? application->getDomainMgr() : nullptr;
    return domains && domains->isCloudUrl(QUrl(address));
}

// The cloud process joins base and path as text: only a plain absolute path keeps the request
// on the base's host and under the service's own paths.
bool isPlainApiPath(const QString &urlapi)
{
    // A path without a leading slash could lengthen the host name when it is appended to the base,
    // and one starting with two slashes can be read as naming a host.
    if (!urlapi.startsWith(QLatin1Char('/')) || urlapi.startsWith(QLatin1String("//"))
        || urlapi.contains(QLatin1Char('\\')))
        return false;
    // Query and fragment are cut off before decoding, so dots in a query value do no harm.
    // Decoding comes before the segment test: "/api/%2e%2e/x" becomes "/api/../x" and is refused.
    const QString path = QUrl::fromPercentEncoding(
        urlapi.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0).toUtf8());
    const QStringList segments = path.split(QLatin1Char('/'));
    return !segments.contains(QLatin1String("..")) && !segments.contains(QLatin1String("."))
        && !path.contains(QLatin1Char('\\'));
}

bool isCloudRequest(const QString &urlbase, const QString &urlapi)
{
    // The base is checked alone and again joined with the path, exactly as the text will be put
    // together. Host and port must come out the same both times, so the path cannot change where
    // the request goes.
    const QUrl base(urlbase);
    const QUrl joined(urlbase + urlapi);
    return isPlainApiPath(urlapi) && isCloudAddress(urlbase) && isCloudAddress(joined.toString())
        && joined.host() == base.host() && joined.port() == base.port();
}

// What the page hears of a request that ended without an answer.
const char *lostMessage(KAwaitedCall::End end)
{
    switch (end) {
    case KAwaitedCall::NotSent:
        return "sendAuthHttpRequest not sent";
    case KAwaitedCall::TimedOut:
        return "sendAuthHttpRequest timed out";
    default:
        return "sendAuthHttpRequest failed, the cloud process is gone";
    }
}

} // namespace

KSettingWebViewBridge::KSettingWebViewBridge(QObject *parent, KxWebViewContainer *container)
    : KxWebViewJSObject(parent, container)
{ }

KSettingWebViewBridge::~KSettingWebViewBridge() = default;

// The page reads this value when it calls getFileId and is not told of later changes, so it should
// be set before the page asks.
void KSettingWebViewBridge::setFileId(const QString &id)
{
    fileId = id;
}

void KSettingWebViewBridge::getFileId(KxWebViewJSContext &context)
{
    context.result()["FileId"] = qStringToUtf8(fileId);
}

void KSettingWebViewBridge::getMemberInfo(KxWebViewJSContext &context)
{
    Json::Value info(Json::objectValue);
    info["userRange"] = KMemberUser::instance()->getUserType(true);
    // The member information is placed in the result as JSON text, not as a nested object, so the
    // page has to parse it.
    context.result()["memberInfo"] = fastWrite(info);
}

void KSettingWebViewBridge::backToLink(KxWebViewJSContext &)
{
    emit jsBackToLink();
}

void KSettingWebViewBridge::close(KxWebViewJSContext &)
{
    emit jsClose();
}

void KSettingWebViewBridge::onDataReady(KxWebViewJSContext &)
{
    emit jsDataReady();
}

void KSettingWebViewBridge::showUpgradeVip(KxWebViewJSContext &)
{
    openUpgradePage();
}

void KSettingWebViewBridge::openUpgradePage()
{
    KNuboIpcClient::instance()->showUpgradeVip(upgradePayParams, 0);
}

void KSettingWebViewBridge::sendInfoCollect(KxWebViewJSContext &context)
{
    QStringList params;
    for (const QVariant &value : context.getArray(QStringLiteral("params")))
        params << value.toString();
    // A missing or empty "params" array reports nothing.
    if (params.isEmpty())
        return;
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendLinkSetInfo(
        currentUserId(), params);
}

void KSettingWebViewBridge::httpCall(KxWebViewJSContext &context)
{
    const QVariantMap params = context.getMap(QStringLiteral("params"));
    const QString type = params.value(QStringLiteral("type")).toString();
    // The drive service's address is used only when the page names no "urlbase"; one that is
    // present, even empty, is taken as given and then checked.
    const QString urlbase
        = params.value(QStringLiteral("urlbase"), domainUrl(QStringLiteral("drive"))).toString();
    const QString urlapi = params.value(QStringLiteral("urlapi")).toString();
    const QVariant dataValue = params.value(QStringLiteral("data"));
    // A string is passed on untouched, since the page may have encoded it already; a map or list
    // is turned into JSON text.
    const QString data = dataValue.type() == QVariant::String
        ? dataValue.toString()
        : QString::fromUtf8(QJsonDocument::fromVariant(dataValue).toJson());
    const QString contentType = params.value(QStringLiteral("contentType")).toString();
    // Returns without setting a "callstatus" when the method or the path is missing.
    if (type.isEmpty() || urlapi.isEmpty())
        return;
    if (!isCloudRequest(urlbase, urlapi)) {
        context.result()["callstatus"] = "error";
        context.result()["errormsg"] = "the address is not a cloud service address";
        return;
    }
    const QString callback = context.getValue(QStringLiteral("callback")).toString();
    // The arguments are positional: method, base, path, data, content type. The method is sent in
    // upper case, "get" as "GET".
    const QStringList args { type.toUpper(), urlbase, urlapi, data, contentType };
    KAwaitedCall::launch(
        this, QStringLiteral("sendAuthHttpRequest"),
        [this, args] {
            // The reply slot is named by text, so renaming onSendAuthHttpRequestCompleted needs a
            // change here too, which the compiler will not point out.
            return KNuboIpcClient::instance()->asyncCall(QStringLiteral("sendAuthHttpRequest"),
                args, this, QStringLiteral("onSendAuthHttpRequestCompleted"));
        },
        // The call is a child of the bridge: it never ends after the bridge is gone.
        [this, callback](KAwaitedCall::End end) { answerFailure(callback, lostMessage(end)); },
        callback);
    // Tells the page that the real answer comes later through its callback.
    context.result()["callstatus"] = "asyn";
}

void KSettingWebViewBridge::onSendAuthHttpRequestCompleted(
    bool ok, QString callId, KRpcResponse reply)
{
    // Finds the waiting call this reply belongs to; null means there is none, and the reply is
    // dropped. The callback name comes from the call's context, so several requests can be under
    // way without mixing up their answers.
    KAwaitedCall *call = KAwaitedCall::taking(this, ok, callId);
    if (!call)
        return;
    const QString callback = call->context().toString();
    if (!ok) {
        // The page hears that the request failed instead of waiting for ever.
        answerFailure(callback, "sendAuthHttpRequest failed");
        return;
    }
    if (callback.isEmpty())
        return;
    Json::Value answer(Json::objectValue);
    answer["callstatus"] = "ok";
    answer["http_code"] = qStringToUtf8(reply.values.value(QStringLiteral("statusCode")));
    // Kept in a variable because the parser below gets pointers to its start and end, which must
    // belong to the same living string.
    const std::string content = qStringToUtf8(reply.values.value(QStringLiteral("contentData")));
    Json::Value result;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // A body that is not JSON gives a null "result" while "callstatus" stays "ok"; the page can
    // still go by "http_code", which is sent as text.
    if (!reader->parse(content.data(), content.data() + content.size(), &result, &errors))
        result = Json::Value();
    answer["result"] = result;
    answerCallback(*this, callback, answer);
}

void KSettingWebViewBridge::answerFailure(const QString &callback, const char *message)
{
    // A page that named no callback has nowhere to receive the answer.
    if (callback.isEmpty())
        return;
    Json::Value answer(Json::objectValue);
    answer["callstatus"] = "error";
    answer["errormsg"] = message;
    answerCallback(*this, callback, answer);
}

void KSettingWebViewBridge::answerCallback(
    KxWebViewJSObject &bridge, const QString &callback, const Json::Value &answer)
{
    // The try block also covers fastWrite, so a JSON exception while writing does not leave this
    // function.
    try {
        bridge.callbackToJS(callback, utf8ToQString(fastWrite(answer)));
    } catch (const Json::Exception &) {
        // Nothing that cannot be written is sent.
    }
}
