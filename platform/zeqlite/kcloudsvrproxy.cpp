/*
 * Answers account questions from the login record, loaded anew by each query, and passes requests
 * to the cloud process through the NuboIpc library. Both login calls end in cmdNotify(), which
 * initialises that library before sending. Several account features have no backing here and
 * answer with false, an empty map or no action. Web addresses take another road, a separate
 * launcher process.
 */
#include "zeqlite/kcloudsvrproxy.h"

#include "hux/huxdirs.h"
#include "hux/kprocess.h"
#include "nuboipc/nuboipc.h"
#include "win/hosthome.h"

#include <QSettings>

namespace {

const char loginCommand[] = "zeqnubo://type=openWebsite&jsStr=logintype:select";

} // namespace

KCloudSvrProxy::KCloudSvrProxy(QObject *parent)
    : QObject(parent)
{ }

KCloudSvrProxy::~KCloudSvrProxy() = default;

void KCloudSvrProxy::openNewDocsEntryFromJS(const QString &) { }

QVariantMap KCloudSvrProxy::jsonParseFromCmd(const QString &)
{
    return QVariantMap();
}

QString KCloudSvrProxy::asyncCall(
    const QString &method, const QStringList &args, QObject *receiver, const QString &replySlot)
{
    return NuboIpcAsynCall(method, args, receiver, replySlot);
}

QString KCloudSvrProxy::asynCallEx(
    const QString &method, const QGenericArgument &arg, QObject *receiver, const QString &replySlot)
{
    return NuboIpcAsynCallEx(method, arg, receiver, replySlot);
}

void KCloudSvrProxy::cancelCall(const QString &) { }

QVariantMap KCloudSvrProxy::getLoginInfoMap()
{
    KNuboIpcLoginCache cache;
    // The result of loading is not passed on: the map has its three keys either way, so callers
    // must look at isLogined rather than test for an empty map.
    loadLoginCache(cache);
    QVariantMap map;
    map.insert(QStringLiteral("userId"), cache.userId);
    map.insert(QStringLiteral("nickname"), cache.nickname);
    map.insert(QStringLiteral("isLogined"), cache.isLogined);
    return map;
}

QVariant KCloudSvrProxy::queryLoginInfo(const QString &key)
{
    return loginCacheValue(key);
}

bool KCloudSvrProxy::getUserLoginInfo(KNuboIpcLoginCache &out)
{
    return loadLoginCache(out);
}

bool KCloudSvrProxy::getLastUserLoginInfo(KNuboIpcLoginCache &out)
{
    // The last user and the current user are one and the same record here.
    return loadLoginCache(out);
}

QVariantMap KCloudSvrProxy::getUserCompanyInfo()
{
    return QVariantMap();
}

QVariantMap KCloudSvrProxy::getLoginInfoIpcRes()
{
    // Calls the virtual getLoginInfoMap(), so an override of that method changes this answer too.
    return getLoginInfoMap();
}

QString KCloudSvrProxy::getCurrentSettingRootPath()
{
    return win::hostHomeDir();
}

bool KCloudSvrProxy::isRawVip()
{
    return false;
}

// The arguments are ignored, so each login sends the same fixed command, as a list of one element.
void KCloudSvrProxy::login(int, const QString &, const QString &)
{
    // The host's own login asks the cloud process for its login page.
    cmdNotify(QStringList { QString::fromLatin1(loginCommand) });
}

void KCloudSvrProxy::loginEx(const QVariantMap &)
{
    // login() ignores its arguments, so the zero and the empty texts carry no meaning.
    login(0, QString(), QString());
}

void KCloudSvrProxy::logout() { }

bool KCloudSvrProxy::isLogined()
{
    KNuboIpcLoginCache cache;
    loadLoginCache(cache);
    return cache.isLogined;
}

bool KCloudSvrProxy::isMultiAccount()
{
    return false;
}

bool KCloudSvrProxy::isCompanyAccountInMultiAccount()
{
    return false;
}

bool KCloudSvrProxy::isVip()
{
    return false;
}

bool KCloudSvrProxy::hasPrivilegeFunc(const QString &)
{
    return false;
}

bool KCloudSvrProxy::isVistorMode()
{
    return false;
}

bool KCloudSvrProxy::isLoginWinVisible()
{
    return false;
}

void KCloudSvrProxy::openAutoLoginUrl(const QString &) { }

void KCloudSvrProxy::cmdNotify(const QStringList &args)
{
    // With no receiver and no slot, a reply goes nowhere; if the library cannot be initialised,
    // the notice is dropped and the caller is not told.
    if (NuboIpcInit(false))
        NuboIpcAsynCall(QStringLiteral("cmdNotify"), args, nullptr, QString());
}

void KCloudSvrProxy::showPayWindowAsync(const QString &) { }

void KCloudSvrProxy::goToAccountSecurity() { }

void KCloudSvrProxy::openUrlInClient(const QString &url)
{
    // The client shows an address in the launcher's page browser, as the add-on's pages do.
    if (!hux::ksafe::KProcess::checkUrl(url))
        return;
    // Base64 leaves only letters, digits, "+", "/" and "=", so an "&" or a space in the address
    // cannot be taken for part of the plugin command.
    hux::ksafe::KProcess::StartDetach(hux::dirs::launchExePath(),
        { QStringLiteral("/velmar"),
            QStringLiteral("plugin://pageBrowser?") + QString::fromLatin1(url.toUtf8().toBase64()),
            QStringLiteral("/:showtofront") });
}

void KCloudSvrProxy::showFile(const QString &, const QString &) { }

void KCloudSvrProxy::notifyCommand(const QString &) { }

void KCloudSvrProxy::notify(const QString &, const QVariantMap &) { }

QObject *KCloudSvrProxy::nuboEventObject()
{
    // The QPointer turns null when the event object is destroyed, and the next call then fetches
    // and connects it again. While it is set this block is skipped, so the signal is not connected
    // twice.
    if (!eventObject && NuboIpcInit(false)) {
        eventObject = NuboIpcEventObject();
        // The object is held as a plain QObject, so its signal is named by text and matched at run
        // time.
        if (eventObject)
            connect(eventObject, SIGNAL(LoginStatusChange()), this, SIGNAL(loginStatusChanged()));
    }
    return eventObject;
}

QString KCloudSvrProxy::getAdTypeString(int adType)
{
    // The host names ad types by their number.
    return QString::number(adType);
}

QVariantMap KCloudSvrProxy::getPrivilegeInfoMap(int memberType, bool)
{
    QSettings store(
        win::hostHomeFile(QStringLiteral("member/privileges.ini")), QSettings::IniFormat);
    // The group name is the member type in decimal, so type 20 reads the group "20". childKeys()
    // leaves out nested groups, and a missing file or group gives an empty map.
    store.beginGroup(QString::number(memberType));
    QVariantMap map;
    for (const QString &key : store.childKeys())
        map.insert(key, store.value(key));
    return map;
}
