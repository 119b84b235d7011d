#pragma once

#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

// Follows one cloud transfer (a download the share dialog asked for) through the cloud
// process's transfer notifications: first by file id and group id, then by the task id that a
// creation or progress item names.
class KFileDownloadProcessMonitor : public QObject
{
    Q_OBJECT
public:
    explicit KFileDownloadProcessMonitor(QObject *parent = nullptr);
    ~KFileDownloadProcessMonitor() override;

    void subscribe();
    void setTrackedTask(const QString &fileId, const QString &groupId, const QString &taskId);
    bool subscribeTransNotify(bool on);

signals:
    void sigSubscribeTransNotifyResult(bool ok);
    void sigFileTransEvent(int kind, QString item);
    void sigFileTransEnd(int outcome, QString message);

private slots:
    void onNotifyActionsMapForReadMessage(QMap<QString, QString> actions);
    void onSubscribeTransNotifyFinished(bool ok, QString callId, NuboIpcResult result);

private:
    using Matcher = std::function<bool(const QString &, const QString &, const QString &)>;

    static Matcher makeMatcher(
        const QString &fileId, const QString &groupId, const QString &taskId);
    void endTransfer(int outcome, const QString &message, bool cancel);

    QString taskId;
    bool ended = false;
    bool subscribed = false;
    QString callFrom;
    KAwaitedCall subscribeCall { QStringLiteral("subscribeTransNotify"), this };
    Matcher matcher;
};
