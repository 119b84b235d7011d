#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

class QTcpSocket;

// The stand-in collection server: plain HTTP (or HTTPS with a certificate and key) on
// 127.0.0.1. Every request is one line on standard output: its raw target and the record its
// "d" parameter carries. Requests for the switch set get the switch body; others get `status`.
class CollectSimServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Options
    {
        int status = 200;
        bool answer = true;
        QByteArray switchBody;
        QSslCertificate certificate;
        QSslKey key;
    };

    explicit CollectSimServer(const Options &options, QObject *parent = nullptr);

    // The line written for one request target.
    [[nodiscard]] static QString requestLine(const QByteArray &target);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &target);

    Options options;
};
