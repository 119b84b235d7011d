/*
 * Fills in the module path and default URL of a collector and leaves the sending to
 * KInfoCollectBase. Both are set once, in the constructor, so a later change of the host's domains
 * does not reach an existing collector.
 */
#include "services/telemetry/kinfocollectorimpl.h"

#include "services/telemetry/kinfocollecthosts.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"

KInfoCollectorImpl::KInfoCollectorImpl(KCollectInfoControl *infoControl)
    : KInfoCollectBase(infoControl)
{
    module = QStringLiteral("/orvix/revozuviro/app");
    KCoreApplication *app = KCoreApplication::instance();
    const KDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    const QString infoUrl = domains ? domains->getDomainUrl(QStringLiteral("info")) : QString();
    // Without an "info" domain collectionUrl stays empty, and targetUrl then drops events that
    // bring no base URL of their own.
    if (infoUrl.isEmpty())
        return;
    // An empty overseas host is contained in every URL; it must match none.
    const QString overseas = KInfoCollectHosts::host(QStringLiteral("overseas"));
    // Only the path depends on the overseas host; the domain in front of it is the "info" URL in
    // both cases.
    collectionUrl = infoUrl
        + (!overseas.isEmpty() && infoUrl.contains(overseas)
                ? QStringLiteral("/infos.ads")
                : QStringLiteral("/revozuviro/infos.ads"));
}

KInfoCollectorImpl::~KInfoCollectorImpl() = default;

void KInfoCollectorImpl::sendNamed(const QString &action, const QStringList &values, bool sample)
{
    KInfoCollectBase::sendNamed(action, values, sample);
}

void KInfoCollectorImpl::sendWorkboard(const QString &workboard, const QString &userId,
    const QString &action, const QStringList &values, bool sample)
{
    KInfoCollectBase::sendWorkboard(workboard, userId, action, values, sample);
}
