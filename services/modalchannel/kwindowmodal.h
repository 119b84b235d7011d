#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class KWindowCommunicatorClient;
class KWindowCommunicatorServer;

// The process-wide registry of modal window pairs with windows of other processes.
class KWindowModal : public QObject
{
    Q_OBJECT
public:
    static KWindowModal *instance();

    // Blocks owner until the paired window of the other process closes; the channel name for
    // that process goes to outConnectName, the pair's result later to receiver's method.
    bool addServerWidget(QWidget *owner, QString &outConnectName, QObject *receiver,
        const QString &method, int timeoutMsec, bool followActivation, bool windowModal);
    // Pairs dialog with the owner window that serves serverName.
    bool addClientWidget(QWidget *dialog, const QString &serverName,
        std::function<QString()> callback, int timeoutMsec, bool raiseOnServerActivate);

private:
    KWindowModal() = default;

    QMap<WId, QPointer<KWindowCommunicatorServer>> servers;
    QMap<WId, QPointer<KWindowCommunicatorClient>> clients;
};
