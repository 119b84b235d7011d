#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The stand-in collection server run beside a test: started from the build's tool folder on a
// port it picks, its request lines gathered as they come, killed when stopped or destroyed.
class CollectSimProcess
{
public:
    CollectSimProcess();
    ~CollectSimProcess();
    CollectSimProcess(const CollectSimProcess &) = delete;
    CollectSimProcess &operator=(const CollectSimProcess &) = delete;

    // Empty when the server runs and listens; otherwise what went wrong.
    QString start(const QStringList &arguments = QStringList());
    void stop();
    quint16 port() const { return listenPort; }
    // "127.0.0.1:<port>".
    QString hostText() const;

    // Every request line so far ("GET <target>[ record=<record>]").
    QStringList requests();
    // The decoded records of the requests so far, in order.
    QStringList records();
    // Waits until at least count requests came.
    bool waitForRequests(int count, int timeoutMs = 5000);
    void clear();

private:
    void readLines();

    QProcess process;
    QByteArray pending;
    QStringList lines;
    quint16 listenPort = 0;
};
