/*
 * Records posted events: each one is first written as a log line and then appended to a
 * process-wide list under a mutex. The object holds no event data itself, so the list outlives it
 * until it is cleared. The current object is tracked through an atomic pointer.
 */
#include "zeqlite/kdcinfoc.h"

#include "zeqlite/kxloggerlite.h"

#include <QAtomicPointer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace {

QAtomicPointer<KDcInfoC> liveInstance;

QMutex &eventsMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<KDcInfoC::Event> &events()
{
    static QList<KDcInfoC::Event> list;
    return list;
}

} // namespace

KDcInfoC::KDcInfoC()
{
    liveInstance.storeRelease(this);
}

KDcInfoC::~KDcInfoC()
{
    // Clears the pointer only if it still names this object, so destroying an older one leaves a
    // newer one registered.
    liveInstance.testAndSetOrdered(this, nullptr);
}

KDcInfoC *KDcInfoC::instance()
{
    return liveInstance.loadAcquire();
}

void KDcInfoC::postGeneralEvent(const QString &eventName, const QHash<QString, QString> &fields,
    int arg1, int arg2, int probability, bool flag)
{
    // QHash has no fixed order; sorting makes the log text stable, e.g. b=2 and a=1 give
    // {a=1,b=2}.
    QStringList keys = fields.keys();
    std::sort(keys.begin(), keys.end());
    QStringList pairs;
    for (const QString &key : qAsConst(keys))
        pairs << key + QLatin1Char('=') + fields.value(key);
    KxLoggerLite::writeInfo(QStringLiteral("KDcInfoC"),
        QStringLiteral("event %1 {%2}").arg(eventName, pairs.join(QLatin1Char(','))));

    QMutexLocker lock(&eventsMutex());
    events().append(Event { eventName, fields, arg1, arg2, probability, flag });
}

QList<KDcInfoC::Event> KDcInfoC::postedEvents()
{
    QMutexLocker lock(&eventsMutex());
    return events();
}

void KDcInfoC::clearPostedEvents()
{
    QMutexLocker lock(&eventsMutex());
    events().clear();
}
