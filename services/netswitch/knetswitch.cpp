/*
 * Finds out whether the stored switch set is out of date, downloads a new one when needed, and
 * keeps it in the settings and in memory. A host lookup started by onTimer returns the announced
 * version inside an IPv4 address. In Immediate mode an outdated or unknown version leads straight
 * to request; in Scheduled mode delayStep spreads the downloads over a random delay, after which
 * onTimer looks again. onFinished hands the reply's body to storeIfValid and then raises
 * _signalQuit, whatever the outcome. Access to the set in memory goes through switchesLock.
 */
#include "services/netswitch/knetswitch.h"

#include "core/jsonhelpers.h"
#include "core/settingsreaders.h"
#include "hux/huxproduct.h"
#include "hux/huxruntime.h"
#include "hux/kcmc.h"
#include "hux/korvixcloudsettings.h"
#include "services/netswitch/netswitchlog.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxloggerlite.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <json/json.h>

#include <memory>

namespace {

const QString updateTimeKey = QStringLiteral("netswitch_updatetime");
const int announceFirstPart = 239;
const int addressParts = 4;
const qint64 secondsPerDay = 24 * 60 * 60;
const qint64 staleDays = 7;
// Matches the longest plan delayStep can write: a random number of at most 1799, plus 1.
const qint64 maxPlannedAheadSeconds = 1800;
const quint32 randomDelayRangeSeconds = 1800;
const int timerExtraSeconds = 6;
const int millisecondsPerSecond = 1000;

// Shared by the KNetSwitch objects of the process and not cleared when the timer fires, so one
// process arms a single delay.
bool delayTimerArmed = false;

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

qint64 plannedUpdateTime()
{
    return readPluginSetting(updateTimeKey, 0).toLongLong();
}

bool driveReplacesNubo()
{
    // Read once, so a later change of this switch takes effect after a restart.
    static const bool replaces
        = hux::product::getFuncSwitchState(QStringLiteral("supportDriveReplaceNubo"));
    return replaces;
}

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A JSON object (comments allowed), or false.
[[nodiscard]] bool parseObject(const QByteArray &body, Json::Value *object)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(body.constData(), body.constData() + body.size(), object, &errors)
        && object->isObject();
}

} // namespace

KNetSwitch::KNetSwitch(QObject *parent)
    : QObject(parent)
    , hostLookup([](const QString &host, QObject *receiver, const char *member) {
        return QHostInfo::lookupHost(host, receiver, member);
    })
{ }

KNetSwitch::~KNetSwitch() = default;

void KNetSwitch::setNetworkManager(QNetworkAccessManager *manager)
{
    if (networkManager)
        disconnect(networkManager, nullptr, this, nullptr);
    networkManager = manager;
    // Each reply of this manager reaches onFinished, which stores its body as switches and deletes
    // it. The manager must therefore not carry other requests.
    if (networkManager)
        connect(networkManager, &QNetworkAccessManager::finished, this, &KNetSwitch::onFinished);
}

void KNetSwitch::setHostLookup(const HostLookup &lookup)
{
    hostLookup = lookup;
}

QMap<QString, QString> KNetSwitch::switchSet() const
{
    QReadLocker locker(&switchesLock);
    return switches;
}

// Gives the full length of the running delay, not the time left, and -1 when no delay is running.
int KNetSwitch::armedDelaySeconds() const
{
    return delayTimer && delayTimer->isActive() ? delayTimer->interval() / millisecondsPerSecond
                                                : -1;
}

void KNetSwitch::clearDelayFlagForTest()
{
    delayTimerArmed = false;
}

QString KNetSwitch::switchKey()
{
    const QString version = productVersion();
    const int lastDot = version.lastIndexOf(QLatin1Char('.'));
    QString key = (lastDot < 0 ? version : version.left(lastDot)) + QLatin1Char('_') + version;
    const QString channel = hux::product::distribNumber();
    if (!channel.isEmpty())
        key += QLatin1Char('_') + channel;
    return key;
}

QString KNetSwitch::settingsGroup() const
{
    return QStringLiteral("netswitch/") + language;
}

bool KNetSwitch::isStale(quint32 version) const
{
    hux::KOrvixCloudSettings store;
    store.beginGroup(settingsGroup());
    if (store.value(QStringLiteral("version"), 1).toUInt() != version)
        return true;
    // The stamp's key contains the product version, so after an upgrade it is missing and the set
    // counts as stale.
    const qint64 stamp = store.value(switchKey() + QStringLiteral("stamp"), 0).toLongLong();
    if (stamp == 0)
        return true;
    // Whole days count: 6 days and 23 hours are still fresh, 7 days are stale. qAbs makes a stamp
    // far in the future stale too, as after a clock set back.
    return qAbs(nowSeconds() - stamp) / secondsPerDay >= staleDays;
}

quint32 KNetSwitch::announcedVersionOf(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QStringList parts = address.toString().split(QLatin1Char('.'));
        if (parts.size() == addressParts && parts.first().toInt() == announceFirstPart)
            return parts.at(1).toUInt();
    }
    return noVersion;
}

void KNetSwitch::onTimer()
{
    // A non-zero lookupId means that a lookup is still running. A replacement lookup must
    // therefore not call back before it returns, or its id would be stored after the reset and
    // block later ones.
    if (lookupHost.isEmpty() || lookupId != 0 || !hostLookup)
        return;
    lookupId = hostLookup(lookupHost, this, SLOT(on_lookedupfinished(QHostInfo)));
}

void KNetSwitch::on_lookedupfinished(QHostInfo info)
{
    lookupId = 0;
    if (info.error() != QHostInfo::NoError) {
        // Immediate mode downloads even without an announcement. Scheduled mode takes an unknown
        // host as nothing announced, and treats other errors as a reason to plan a download.
        if (mode == Immediate)
            request();
        else if (info.error() != QHostInfo::HostNotFound)
            delayStep();
        return;
    }
    announcedVersion = announcedVersionOf(info.addresses());
    if (mode == Scheduled) {
        if (announcedVersion != noVersion && isStale(announcedVersion))
            delayStep();
        return;
    }
    if (announcedVersion == noVersion || isStale(announcedVersion))
        request();
}

// Plans or starts a download. With nothing planned at time 1000 and a random 100, it stores 1101
// and arms 106 seconds; the lookup after that delay comes back past 1101, so the second branch
// requests. A plan more than 1800 seconds ahead cannot come from this code with the present clock
// and is also requested at once.
void KNetSwitch::delayStep()
{
    const qint64 planned = plannedUpdateTime();
    const qint64 now = nowSeconds();
    qint64 delaySeconds = -1;
    if (planned != 0 && now < planned && planned - now <= maxPlannedAheadSeconds) {
        if (!delayTimerArmed)
            delaySeconds = planned - now;
    } else if (planned != 0) {
        request();
        writePluginSetting(updateTimeKey, 0);
    } else if (!delayTimerArmed) {
        const quint32 random = QRandomGenerator::global()->bounded(randomDelayRangeSeconds);
        writePluginSetting(updateTimeKey, now + random + 1);
        delaySeconds = random + timerExtraSeconds;
    }
    if (delaySeconds < 0)
        return;
    if (!delayTimer) {
        delayTimer = new QTimer(this);
        delayTimer->setSingleShot(true);
        connect(delayTimer, &QTimer::timeout, this, &KNetSwitch::onTimer);
    }
    delayTimer->start(int(delaySeconds * millisecondsPerSecond));
    delayTimerArmed = true;
}

// False means that no download was started and no _signalQuit will follow from here; true also
// covers the switched-off feature, where the signal comes on the next turn of the event loop.
bool KNetSwitch::request()
{
    if (stopped || language.isEmpty())
        return false;
    if (mode == Immediate)
        writePluginSetting(updateTimeKey, 0);
    if (!hux::kcmc::support(QStringLiteral("NetSwitch"))
        || !hux::kcmc::enable(QStringLiteral("CloudDocs"))) {
        // Nothing to wait for: the check ends here.
        QTimer::singleShot(0, this, &KNetSwitch::_signalQuit);
        return true;
    }
    KCoreApplication *app = KCoreApplication::instance();
    const KDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    if (!networkManager || !domains)
        return false;
    const QUrl domain(domains->getDomainUrl(
        driveReplacesNubo() ? QStringLiteral("drive") : QStringLiteral("nubo")));
    const QString version = productVersion();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Just host and port are taken from the configured address; scheme and path are fixed.
    url.setHost(domain.host());
    url.setPort(domain.port());
    url.setPath(QStringLiteral("/update"));
    url.setQuery(
        QStringLiteral("type=switch&orvixver=%1&channel=%2&nubover=%1&language=%3")
            .arg(encoded(version), encoded(hux::product::distribNumber()), encoded(language)),
        QUrl::StrictMode);
    networkManager->get(QNetworkRequest(url));
    return true;
}

bool KNetSwitch::storeIfValid(const QByteArray &body)
{
    Json::Value object;
    if (body.isEmpty() || !parseObject(body, &object))
        return false;
    if (body != lastBody) {
        lastBody = body;
        emit signalSwitchChanged();
    }
    const QString key = switchKey();
    if (!key.isEmpty()) {
        hux::KOrvixCloudSettings store;
        store.beginGroup(settingsGroup());
        store.setValue(key, QString::fromLatin1(body.toBase64()));
        // Version and stamp are written only for an announced version. A set downloaded without
        // one is stored but does not count as fresh, and the reset keeps a later download from
        // reusing this announcement.
        if (announcedVersion != noVersion) {
            store.setValue(QStringLiteral("version"), announcedVersion);
            store.setValue(key + QStringLiteral("stamp"), nowSeconds());
            announcedVersion = noVersion;
        }
        store.endGroup();
        // One write of the whole store, through a replaced file.
        store.sync();
    }
    writePluginSetting(updateTimeKey, 0);
    QWriteLocker locker(&switchesLock);
    switches.clear();
    for (const std::string &name : object.getMemberNames()) {
        const QString member = QString::fromStdString(name);
        // Names are stored in lower case, so readers must look them up that way. The value is
        // fetched by the original spelling, because JSON names are case-sensitive.
        switches.insert(member.toLower(), jsonStringByKey(object, member, QString()));
    }
    return true;
}

void KNetSwitch::onFinished(QNetworkReply *reply)
{
    if (reply) {
        if (reply->error() != QNetworkReply::NoError)
            KxLoggerLite::writeInfo(netSwitchLogTag,
                QStringLiteral("switch download failed: network error %1").arg(reply->error()));
        else if (!storeIfValid(reply->readAll()))
            KxLoggerLite::writeInfo(netSwitchLogTag,
                QStringLiteral("switch download ignored: the body is not a JSON object"));
        // Deferred, because the reply is still in use by the manager while its finished signal is
        // being delivered.
        reply->deleteLater();
    }
    emit _signalQuit();
}

// Ends the waiting without cancelling a download; a reply that still arrives raises the signal
// again.
void KNetSwitch::onTimeoutEvent()
{
    emit _signalQuit();
}
