/*
 * Asks the cloud process whether the logged-in user must verify the identity, and shows the dialog
 * for it. requestIdentityState sends two calls, one for the state and one that turns the
 * verification page's address into the one to open; their replies update the stored state and go
 * out as signals. The dialog is tied to the service by signals alone: it asks for an address, gets
 * the renewed one, and reports its end.
 */
#include "ipc/kusersecureidentityservice.h"

#include "core/hostapphelpers.h"
#include "core/uihelpers.h"
#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentitydlg.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"

#include <QCoreApplication>

namespace {

const char featureSwitch[] = "UserSecureIdentityVerify";

bool featureSupported()
{
    return hux::kcmc::support(QString::fromLatin1(featureSwitch));
}

KDomainMgr *domainManager()
{
    KCoreApplication *app = KCoreApplication::instance();
    return app ? app->getDomainMgr() : nullptr;
}

KNuboIpcLoginCache loginRecord()
{
    KNuboIpcLoginCache record;
    if (KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr())
        proxy->getUserLoginInfo(record);
    // The result of the lookup is not passed on, so callers test isLogined and userId before using
    // the record.
    return record;
}

} // namespace

KUserSecureIdentityService *KUserSecureIdentityService::instance()
{
    static KUserSecureIdentityService service;
    return &service;
}

KUserSecureIdentityService::KUserSecureIdentityService()
    : needVerifyFlag(featureSupported())
{
    if (KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr())
        connect(proxy, SIGNAL(loginStatusChanged()), this, SLOT(onUserInfoChanged()));
    // A state that did not come is an error, as a failed reply; a lost address needs nothing:
    // the dialog's own load wait ends in its error page.
    connect(&identityCall, &KAwaitedCall::lost, this,
        &KUserSecureIdentityService::sigIdentityStateError);
}

KUserSecureIdentityService::~KUserSecureIdentityService() = default;

QString KUserSecureIdentityService::verificationPageUrl(const KDomainMgr &domains)
{
    // Both addresses are filled in by one arg() call, so a "%" sequence in the first is not taken
    // for a place marker of the second.
    return QStringLiteral("%1/v1/realname?cb=%2/crossdomain.html?action=bindPhoneSuccessed"
                          "&type=certification&from=foliaweb-folia-web-share")
        .arg(domains.getDomainUrl(QStringLiteral("account")),
            domains.getDomainUrl(QStringLiteral("folia")));
}

KUserSecureIdentityDlg *KUserSecureIdentityService::currentDialog() const
{
    return dialog.data();
}

void KUserSecureIdentityService::setAppName(const QString &name)
{
    appName = name;
}

int KUserSecureIdentityService::state() const
{
    return identityState;
}

bool KUserSecureIdentityService::needVerify() const
{
    // The switch is read anew each time, so turning the feature off wins over a stored reply.
    return featureSupported() && needVerifyFlag;
}

bool KUserSecureIdentityService::isVerified(const QString &id) const
{
    // Holds only for the user of the last request, in any letter case; -1 (not known) and 0 do not
    // count as verified.
    return id.compare(userId, Qt::CaseInsensitive) == 0
        && (identityState == 1 || identityState == 2);
}

bool KUserSecureIdentityService::requestIdentityState()
{
    // A second request during a running one is refused, so one state call at a time is awaited.
    if (!needVerify() || !QCoreApplication::instance() || identityCall.isWaiting())
        return false;
    const KNuboIpcLoginCache record = loginRecord();
    if (!record.isLogined || record.userId.isEmpty())
        return false;
    // A result of the previous user must not count for the new one. The id is stored before the
    // call goes out, because the reply is checked against it.
    if (record.userId != userId) {
        identityState = -1;
        userId = record.userId;
    }
    const QString identityId = identityCall.start([this, &record] {
        return KNuboIpcClient::instance()->asyncCall(QStringLiteral("getUserIdentityInfo"),
            QStringList { record.userId }, this, QStringLiteral("onIdentityStateResponse"));
    });
    // Not sent, the call still ends, on the next turn, as a state that cannot be had.
    if (identityId.isEmpty())
        return false;
    // False can therefore also mean that the state was asked for and only the address was not; the
    // state signals still come in that case.
    return sendRedirect();
}

bool KUserSecureIdentityService::sendRedirect()
{
    KDomainMgr *domains = domainManager();
    if (!domains)
        return false;
    const QString url = verificationPageUrl(*domains);
    // start gives the call's id, and an empty one means that nothing was sent.
    return !redirectCall
                .start([this, &url] {
                    return KNuboIpcClient::instance()->asyncCall(QStringLiteral("redirect"),
                        QStringList { url }, this, QStringLiteral("onRedirectUrlResponse"));
                })
                .isEmpty();
}

void KUserSecureIdentityService::onIdentityStateResponse(
    bool ok, QString callId, KRpcResponse reply)
{
    // Taken before the test of ok, so that a failed reply ends the wait too and a new request can
    // be made.
    if (!identityCall.take(ok, callId))
        return;
    if (!ok) {
        emit sigIdentityStateError();
        return;
    }
    const QString replyUser = reply.values.value(QStringLiteral("userid"));
    // An answer without a user, or for another than the one asked about, is reported as an error
    // and changes nothing.
    if (replyUser.isEmpty() || replyUser.compare(userId, Qt::CaseInsensitive) != 0) {
        emit sigIdentityStateError();
        return;
    }
    needVerifyFlag = reply.values.value(QStringLiteral("need_verify")).toInt() > 0;
    bool numeric = false;
    const int result = reply.values.value(QStringLiteral("verify_result")).toInt(&numeric);
    // toInt gives 0 for text that is no number, which would pass as a real result; hence the flag.
    // "2" is stored, while "3" or "abc" leaves the old state, and the update signal follows either
    // way.
    if (numeric && result >= 0 && result <= 2)
        identityState = result;
    emit sigIdentityStateUpdated();
}

void KUserSecureIdentityService::onRedirectUrlResponse(bool ok, QString callId, KRpcResponse reply)
{
    if (!redirectCall.take(ok, callId))
        return;
    const QString url = reply.values.value(QStringLiteral("url"));
    // Without an address no signal goes out, and an open dialog runs into its own load wait.
    if (!ok || url.isEmpty())
        return;
    verificationUrl = url;
    emit sigVerificationUrlRenew(verificationUrl);
}

void KUserSecureIdentityService::onRequestAutoLoginUrl()
{
    // A call already on its way, perhaps from requestIdentityState, serves the dialog too, since
    // its reply reaches it through sigVerificationUrlRenew.
    if (redirectCall.isWaiting() || !QCoreApplication::instance())
        return;
    sendRedirect();
}

void KUserSecureIdentityService::onUserInfoChanged()
{
    const KNuboIpcLoginCache record = loginRecord();
    if (!record.isLogined || record.userId.isEmpty())
        emit sigVerificationCancel();
}

void KUserSecureIdentityService::onFinish()
{
    // Comes after a completed verification and after the close button alike, so listeners cannot
    // take it as success.
    emit sigVerificationFinish();
}

void KUserSecureIdentityService::showVerifyDialog(
    QWidget *parent, const QString &callerAppName, const QString &)
{
    if (!featureSupported() || !needVerifyFlag)
        return;
    const KNuboIpcLoginCache record = loginRecord();
    if (!record.isLogined || record.userId.isEmpty())
        return;
    if (dialog) {
        // Closes the old dialog through its own slot. It has to be emitted before the new dialog
        // is connected to the same signal below, or that one would close as well.
        emit sigNewVerifyDlg();
        dialog = nullptr;
    }
    auto *shown = new KUserSecureIdentityDlg(parent, callerAppName);
    dialog = shown;
    connect(this, SIGNAL(sigNewVerifyDlg()), shown, SLOT(onOtherShareDlgNeedShow()));
    // All connections are made before the dialog is shown, since exec() returns only after it has
    // closed; the dialog's first request for an address is queued and finds this one in place.
    connect(shown, SIGNAL(mainUrlRequested()), this, SLOT(onRequestAutoLoginUrl()));
    connect(shown, SIGNAL(identityFinished()), this, SLOT(onFinish()));
    connect(this, SIGNAL(sigVerificationCancel()), shown, SLOT(close()));
    connect(this, SIGNAL(sigVerificationUrlRenew(QString)), shown, SLOT(onUpdateMainUrl(QString)));
    // The stored name decides, as the set-up object gave it for the request.
    if (isVuviroHostApp(appName)) {
        // The dialog deletes itself on closing, so shown must not be used after this call.
        shown->exec();
    } else {
        shown->show();
        raiseWindow(shown);
    }
}
