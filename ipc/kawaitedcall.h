#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>

// One request to the cloud process and its wait. It sends, keeps the call id, takes the reply
// that answers it (a late or foreign reply is dropped and logged once), applies the time-out,
// and ends exactly once per start: with the reply, a failed reply, not sent, timed out, or the
// cloud process gone. The reply slot that the IPC library invokes by name hands its
// (ok, callId) to take() and reads the record only when take() accepted it.
//
// Once a call has timed out the cloud process is taken as not answering: for one time-out, or
// until it answers again, a timed request is not sent and ends TimedOut at once, so that a
// road of several requests fails within one time-out instead of one per request.
class KAwaitedCall : public QObject
{
    Q_OBJECT
public:
    enum End { Replied, FailedReply, NotSent, TimedOut, CloudGone };
    Q_ENUM(End)

    // Sends the request and returns its call id; empty when nothing was sent.
    using Send = std::function<QString()>;
    using Handler = std::function<void(KAwaitedCall::End)>;

    // name: what the log calls it (the request's method, usually).
    explicit KAwaitedCall(const QString &name, QObject *parent);
    ~KAwaitedCall() override;

    // A call without a time-out waits on the user (the cloud process answers when a window
    // of its own closes); the default is the IPC library's time-out.
    void setWaitsOnUser(bool waitsOnUser);
    // Overrides the time-out of later starts; 0 or less goes back to the library's. A time-out
    // longer than the library's ends at the library's, which fails the call itself then.
    void setTimeoutMs(int timeoutMs);

    // Sends through send. A call that still waits is abandoned first, without an end; its
    // reply is dropped when it comes. Nothing sent ends NotSent on the next event-loop turn,
    // so that the caller's own state is set before any end runs. Returns the call id.
    QString start(const Send &send);
    // The reply slot's reply: true when it answers this call, which has then ended Replied
    // (ok) or FailedReply; false for a late or foreign reply, which the slot drops.
    [[nodiscard]] bool take(bool ok, const QString &callId);
    // Drops the wait without an end; its reply, when it comes, is dropped.
    void abandon();

    bool isWaiting() const { return waiting; }
    QString callId() const { return currentId; }
    QString name() const { return callName; }

    // A value the starter keeps with the call (the page's callback, say) until the next start.
    void setContext(const QVariant &value) { contextValue = value; }
    QVariant context() const { return contextValue; }

    // An ended without a reply: not sent, timed out or cloud gone.
    [[nodiscard]] static bool isLost(End end)
    {
        return end == NotSent || end == TimedOut || end == CloudGone;
    }
    [[nodiscard]] static QString endText(End end);

    // A call of its own for each request of a kind that may have several in flight: a child
    // of owner that deletes itself once it has ended. The reply slot finds it with taking()
    // and reads its context; onLost runs when it ended without a reply.
    static KAwaitedCall *launch(QObject *owner, const QString &name, const Send &send,
        const Handler &onLost, const QVariant &context = QVariant());
    // The launched or owned call of owner that callId answers, having taken the reply; null
    // for a late or foreign reply.
    [[nodiscard]] static KAwaitedCall *taking(QObject *owner, bool ok, const QString &callId);
    // The library's time-out, from the host configuration, read on each start.
    [[nodiscard]] static int libraryTimeoutMs();

signals:
    // Exactly once per start that was not abandoned.
    void ended(KAwaitedCall::End end);
    // With ended, when there was no reply: not sent, timed out, cloud gone.
    void lost(KAwaitedCall::End end);

private:
    friend class KAwaitedCallHub;

    int effectiveTimeoutMs() const;
    void finish(End end);
    void onTimedOut();
    void onCloudGone();

    QString callName;
    QString currentId;
    QString droppedId;
    QVariant contextValue;
    QTimer timer;
    QElapsedTimer clock;
    bool waiting = false;
    bool waitsOnUserFlag = false;
    int timeoutOverrideMs = 0;
    quint64 generation = 0;
    Handler onEndHandler;
};
