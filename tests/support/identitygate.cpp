/*
 * Sets the switch and the cloud setting, registers the peer's answer and then waits for the
 * identity service to take in the first one. The handler stays on the peer and keeps the pointer,
 * so the bool must outlive the last identity query.
 */
#include "support/identitygate.h"

#include "hux/kcmc.h"
#include "hux/korvixcloudsettings.h"
#include "ipc/kusersecureidentityservice.h"
#include "support/fakenubopeer.h"

#include <QSignalSpy>

bool IdentityGate::requireVerification(
    FakeNuboPeer &peer, const QString &levelKey, const bool *verified)
{
    hux::kcmc::setForTest("UserSecureIdentityVerify", "support", true);
    hux::KOrvixCloudSettings().setValue(levelKey, "0");
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    peer.onMethod(
        "getUserIdentityInfo", [verified](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            p.replyRpc(r, true,
                { { "userid", "u-7" }, { "need_verify", "1" },
                    { "verify_result", *verified ? "1" : "0" } });
        });
    // Listens before the request goes out, so that the update cannot pass unseen.
    QSignalSpy updated(identity, &KUserSecureIdentityService::sigIdentityStateUpdated);
    identity->requestIdentityState();
    return updated.wait() && identity->needVerify();
}
