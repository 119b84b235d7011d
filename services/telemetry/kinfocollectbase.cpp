/*
 * Takes an event from a collector to its control. The three regular send methods keep one order:
 * control check, sampling, choice of URL, gate, then building and sending. An event that sampling
 * drops therefore never reaches the log line about a missing host. sendRaw skips these steps, and
 * sendEvent only prepends values before it calls send. module and collectionUrl are empty here and
 * are meant to be filled by the derived class's constructor.
 */
#include "services/telemetry/kinfocollectbase.h"

#include "core/settingsreaders.h"
#include "hux/huxinfocollect.h"
#include "hux/huxruntime.h"
#include "services/telemetry/kcollectinfocontrol.h"
#include "services/telemetry/kinfopayload.h"
#include "services/telemetry/kinforecord.h"
#include "services/telemetry/kinfosdkhandoff.h"
#include "services/telemetry/telemetrylog.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxloggerlite.h"

namespace {

const int samplingStartRate = 1000;
const int gateEngine = 0;
const QString payloadVersion = QStringLiteral("D1S1E2");

QString fromWide(LPCWSTR text)
{
    // A null text counts as empty, so sendRaw with null parameters sends the prefix alone.
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

KInfoCollectBase::KInfoCollectBase(KCollectInfoControl *infoControl)
    : control(infoControl)
{ }

KInfoCollectBase::~KInfoCollectBase() = default;

bool KInfoCollectBase::passesGate(const QString &baseUrl)
{
    // With the engine running any URL passes; otherwise the URL must contain the "infodyn" text.
    // Without an application or a domain manager that text is empty and the gate stays closed.
    if (hux::infocollect::isEnabled(gateEngine))
        return true;
    KCoreApplication *app = KCoreApplication::instance();
    const KDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    const QString dynamicUrl
        = domains ? domains->getDomainUrl(QStringLiteral("infodyn")) : QString();
    // An empty text is contained in every URL; it must match none.
    return !dynamicUrl.isEmpty() && baseUrl.contains(dynamicUrl);
}

bool KInfoCollectBase::passesSampling(bool sample) const
{
    int rate = samplingStartRate;
    // An event that asks for no sampling is accepted without a draw. Otherwise control is
    // dereferenced, so callers must test it for null first.
    return !sample || control->sample(&rate);
}

QString KInfoCollectBase::targetUrl(const QString &action, const QString &baseUrl) const
{
    // A base URL given by the caller wins over the collector's own; the event is dropped only when
    // both are empty.
    const QString url = baseUrl.isEmpty() ? collectionUrl : baseUrl;
    if (url.isEmpty())
        KxLoggerLite::writeInfo(
            telemetryLogTag, QStringLiteral("%1 dropped: no collection host").arg(action));
    return url;
}

void KInfoCollectBase::sendRaw(LPCWSTR urlPrefix, LPCWSTR params)
{
    if (!control)
        return;
    control->send(fromWide(urlPrefix) + encodeInfoPayload(fromWide(params).toUtf8()), false);
}

void KInfoCollectBase::send(const QString &action, const QStringList &values, bool sample,
    const QString &baseUrl, bool pass)
{
    if (!control || !passesSampling(sample))
        return;
    const QString url = targetUrl(action, baseUrl);
    if (url.isEmpty() || !passesGate(url))
        return;
    QString params;
    const QString collectUrl = control->buildUrl(url, module, action, values, &params, QString());
    // The hand-off gets the record as uncoded name and value pairs, in addition to the GET. It
    // comes after sampling and gate, so an event dropped there reaches neither, but it does not
    // depend on pass, which only control->send looks at.
    if (hux::product::isReportAllInfoToDataWarehouse())
        KInfoSdkHandOff::send(infoRecordItems(values, action, module, QString()));
    control->send(collectUrl, pass);
}

void KInfoCollectBase::sendNamed(const QString &action, const QStringList &values, bool sample)
{
    if (!control || !passesSampling(sample))
        return;
    const QString url = targetUrl(action, QString());
    if (url.isEmpty() || !passesGate(url))
        return;
    // This version text equals the one the control compares with, so the record is coded rather
    // than put in Base64. With the workboard flag off, the values are numbered from p1.
    control->send(control->buildNamedUrl(
                      url, module, action, values, nullptr, payloadVersion, QString(), false),
        false);
}

void KInfoCollectBase::sendWorkboard(const QString &workboard, const QString &userId,
    const QString &action, const QStringList &values, bool sample)
{
    if (!control || !passesSampling(sample))
        return;
    const QString url = targetUrl(action, QString());
    if (url.isEmpty() || !passesGate(url))
        return;
    control->send(
        control->buildWorkboardUrl(workboard, userId, url, module, action, values), false);
}

void KInfoCollectBase::sendEvent(const QString &action, const QStringList &values, bool sample,
    bool withIdentity, const QString &baseUrl, bool pass)
{
    QStringList sent;
    // The six identity values take p0 to p5, so the caller's first value moves from p0 to p6.
    // Whoever reads the records must know which form an action uses.
    if (withIdentity)
        sent << deviceGuid() << productVersion() << hux::product::distribNumber()
             << QCoreApplication::applicationName() << QStringLiteral("client")
             << productVersionText();
    sent << values;
    // send is virtual, so a derived class that overrides it also receives these events.
    send(action, sent, sample, baseUrl, pass);
}
