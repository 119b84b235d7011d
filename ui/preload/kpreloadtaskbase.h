#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// One preparation of a web-view container for a page key: it waits for the page key's learnt
// delay, then builds the container; a request before that builds it at once.
class KPreloadTaskBase : public QObject
{
    Q_OBJECT

public:
    KPreloadTaskBase(QObject *parent, const QString &pageKey, const QString &url,
        QObject *beforeLoadReceiver, const QString &beforeLoadMethod, QObject *afterLoadReceiver,
        const QString &afterLoadMethod);
    ~KPreloadTaskBase() override;

    virtual void createBrowser() = 0;
    virtual bool isBrowserCreated() = 0;

    // Reads the delay and arms the delay timer when there is one and preloading is on; while
    // the strategy still reads its file, once the read has ended.
    void startPreLoad();
    // The request came before the delay ran out (or was known): the container is built now
    // instead.
    void cancelDelay();
    void startRequestClock();
    // Records the request with the strategy and sends the request event.
    void sendGetContainerEvent();
    void sendLoadUrlEvent(int loadTime, bool succeeded, bool preload, bool preloadContainer,
        bool firstLoad, int totalTime, int loadType);

    QString key() const { return pageKey; }
    QString pageUrl() const { return url; }
    int delay() const { return delayMs; }
    bool isTriggered() const { return triggered; }
    bool isTimerActive() const { return delayTimer.isActive(); }

protected slots:
    void onStartPreLoad();

private slots:
    void armDelayTimer();

protected:
    // Milliseconds on the clock, 0 for one never started.
    static int elapsedMs(const QElapsedTimer &clock);
    QString logPrefix(const QString &where) const;

    QPointer<QObject> beforeLoadReceiver;
    QString beforeLoadMethod;
    QPointer<QObject> afterLoadReceiver;
    QString afterLoadMethod;
    QString pageKey;
    QTimer delayTimer;
    QString url;
    qint64 timerStartMs = 0;
    QElapsedTimer loadClock;
    int delayMs = 0;
    bool triggered = false;
    QElapsedTimer requestClock;
    QMetaObject::Connection delayWait;
};
