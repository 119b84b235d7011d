#pragma once

#include <QLocalServer>

#include <functional>

// The cloud process's listening socket: hands each accepted connection over as a plain
// descriptor, without a socket object around it.
class NuboSimListener : public QLocalServer
{
    Q_OBJECT

public:
    using Handler = std::function<void(int descriptor)>;

    explicit NuboSimListener(Handler handler, QObject *parent = nullptr);

protected:
    void incomingConnection(quintptr socketDescriptor) override;

private:
    Handler onConnection;
};
