#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QVector>

class KLocalPushFrame;

// Receives messages that another process of the suite pushes over a local socket: the frames
// of each read come out as one signal_message; a drop is reported once and, while reconnect is
// set, followed by a new attempt after reconnectDelayMs. A bad frame ends the connection for
// good. The socket lives under the host home and only a peer of the same user is accepted.
class KLocalPushClient : public QObject
{
    Q_OBJECT
public:
    KLocalPushClient(const QString &serverName, bool reconnect, int reconnectDelayMs,
        bool dropDuplicates = false, int maxFrames = 0, QObject *parent = nullptr);
    ~KLocalPushClient() override;

    bool isConnected() const { return connected; }
    bool willReconnect() const { return reconnect; }

    // The socket path of a server name: below the host home's "localpush" folder.
    [[nodiscard]] static QString socketPath(const QString &serverName);

signals:
    void signal_message(QVector<QByteArray> messages);
    void signal_disconnected();

public slots:
    void on_frame(QVector<QByteArray> frames);
    void on_connected();
    void on_disconnected();
    void on_error(QLocalSocket::LocalSocketError error);
    void on_stateChanged(QLocalSocket::LocalSocketState state);
    void on_processData();
    void on_delayReconnect();
    void on_release();
    void on_abortSocket();

private:
    // Ends the connection without a reconnect and reports it once.
    void endForGood(const QString &reason);
    void dropSocketAndReader();
    [[nodiscard]] bool peerIsSameUser() const;

    bool reconnect = false;
    int reconnectDelayMs = 0;
    QString serverName;
    QLocalSocket *socket = nullptr;
    KLocalPushFrame *frameReader = nullptr;
    bool connected = false;
    bool dropDuplicates = false;
    int maxFrames = 0;
};
