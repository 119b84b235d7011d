/*
 * Delays the building of one page's container and reports requests and loads. startPreLoad arms a
 * single-shot timer with the strategy's delay, after waiting for the strategy's file read if one
 * is running; the timeout runs onStartPreLoad, which calls the subclass's createBrowser. A caller
 * that needs the container sooner calls cancelDelay and then createBrowser itself. The start time
 * and delay set when the timer is armed are what the request event is later worked out from.
 */
#include "ui/preload/kpreloadtaskbase.h"

#include "ui/preload/keventloadurl.h"
#include "ui/preload/keventmanuload.h"
#include "ui/preload/keventpreloadtrigger.h"
#include "ui/preload/kpreloadstrategy.h"
#include "ui/preload/preloadlog.h"
#include "ui/preload/preloadregistry.h"
#include "zeqlite/kxloggerlite.h"

#include <QDateTime>

namespace { } // namespace

KPreloadTaskBase::KPreloadTaskBase(QObject *parent, const QString &key, const QString &pageUrl,
    QObject *beforeReceiver, const QString &beforeMethod, QObject *afterReceiver,
    const QString &afterMethod)
    : QObject(parent)
    , beforeLoadReceiver(beforeReceiver)
    , beforeLoadMethod(beforeMethod)
    , afterLoadReceiver(afterReceiver)
    , afterLoadMethod(afterMethod)
    , pageKey(key)
    , url(pageUrl)
{ }

KPreloadTaskBase::~KPreloadTaskBase() = default;

void KPreloadTaskBase::startPreLoad()
{
    KPreloadStrategy *strategy = getPreloadStrategy(pageKey);
    if (strategy && strategy->isReadingStatistics()) {
        // The learnt delay is known once the strategy has read its statistics file.
        disconnect(delayWait);
        // The connection is kept so that cancelDelay can drop it: otherwise the end of the read
        // would still arm the timer for a container already built on request.
        delayWait = connect(
            strategy, &KPreloadStrategy::sigStatisticsRead, this, &KPreloadTaskBase::armDelayTimer);
        return;
    }
    armDelayTimer();
}

void KPreloadTaskBase::armDelayTimer()
{
    // Dropping the connection makes each wait arm the timer once; a further sigStatisticsRead does
    // not restart it.
    disconnect(delayWait);
    if (KPreloadStrategy *strategy = getPreloadStrategy(pageKey))
        delayMs = strategy->getPreloadDelay(pageKey);
    // A delay of 0, also the value when no strategy was found, arms nothing, and timerStartMs
    // keeps its 0.
    if (delayMs == 0 || !isCefPreLoadStrategyOpen())
        return;
    delayTimer.setInterval(delayMs);
    delayTimer.setSingleShot(true);
    // Arming again must not add a second connection, or one timeout would call createBrowser
    // twice.
    connect(&delayTimer, &QTimer::timeout, this, &KPreloadTaskBase::onStartPreLoad,
        Qt::UniqueConnection);
    delayTimer.start();
    timerStartMs = QDateTime::currentMSecsSinceEpoch();
}

void KPreloadTaskBase::cancelDelay()
{
    // Covers both stages of waiting: for the strategy's read, and for the timer.
    disconnect(delayWait);
    delayTimer.stop();
    triggered = false;
}

void KPreloadTaskBase::startRequestClock()
{
    requestClock.start();
}

void KPreloadTaskBase::onStartPreLoad()
{
    triggered = true;
    const qint64 interval = QDateTime::currentMSecsSinceEpoch() - timerStartMs;
    KEventPreloadTrigger(pageKey, static_cast<int>(interval)).send();
    createBrowser();
}

void KPreloadTaskBase::sendGetContainerEvent()
{
    KPreloadStrategy *strategy = getPreloadStrategy(pageKey);
    if (!strategy) {
        KxLoggerLite::writeInfo(preload::logTag,
            QStringLiteral("[KPreloadTaskBase][key-init:%1-%2]kpreloadstartegy is invalid")
                .arg(pageKey)
                .arg(timerStartMs));
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    strategy->setPageRequestTime(pageKey, now);
    // Time left until the timer is due, negative once that moment has passed. Armed at 10000 with
    // a delay of 3000, a request at 11000 gives 2000 and one at 15000 gives -2000. A timer that
    // was not armed gives 0.
    const qint64 preloadTime = timerStartMs > 0 && delayMs > 0 ? delayMs + timerStartMs - now : 0;
    KxLoggerLite::writeInfo(preload::logTag,
        QStringLiteral("[sendGetContainerEvent][key-init:%1-%2] preloadTime:%3")
            .arg(pageKey)
            .arg(timerStartMs)
            .arg(preloadTime));
    KEventManuLoad(pageKey, static_cast<int>(preloadTime)).send();
}

void KPreloadTaskBase::sendLoadUrlEvent(int loadTime, bool succeeded, bool preload,
    bool preloadContainer, bool firstLoad, int totalTime, int loadType)
{
    KEventLoadUrl(
        pageKey, loadTime, succeeded, preload, preloadContainer, firstLoad, totalTime, loadType)
        .send();
    KxLoggerLite::writeInfo(preload::logTag,
        QStringLiteral("[sendLoadUrlEvent][key-init:%1-%2],loadtime:%3,bResult:%4,bPreload:%5 "
                       "bPreloadContainer:%6,bFisrt:%7,totaltime:%8,loadtype:%9")
            .arg(pageKey)
            .arg(timerStartMs)
            .arg(loadTime)
            .arg(int(succeeded))
            .arg(int(preload))
            .arg(int(preloadContainer))
            .arg(int(firstLoad))
            .arg(totalTime)
            .arg(loadType));
}

int KPreloadTaskBase::elapsedMs(const QElapsedTimer &clock)
{
    // QElapsedTimer leaves elapsed() undefined for a clock that was not started, hence the check.
    return clock.isValid() ? static_cast<int>(clock.elapsed()) : 0;
}

QString KPreloadTaskBase::logPrefix(const QString &where) const
{
    return QStringLiteral("[%1][key:%2-%3]").arg(where, pageKey).arg(timerStartMs);
}
