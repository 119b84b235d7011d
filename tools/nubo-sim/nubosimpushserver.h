#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QLocalServer;
class QLocalSocket;

// The cloud process's local push server: each client gets the raw bytes it was given on
// connecting, then every pushed event as one frame (event name, a newline, the event's bytes).
class NuboSimPushServer : public QObject
{
    Q_OBJECT
public:
    explicit NuboSimPushServer(QObject *parent = nullptr);

    // Listens below the host home where the push client looks for the name; only the same user
    // may connect.
    [[nodiscard]] bool listen(const QString &name, const QByteArray &rawBytes, QString *error);
    void push(const QString &eventName, const QByteArray &payload);

private:
    void onNewConnection();

    QLocalServer *server = nullptr;
    QList<QLocalSocket *> clients;
    QByteArray raw;
};
