/*
 * Passes each connection's descriptor to the handler without creating a QLocalSocket, so closing
 * it is up to the handler.
 */
#include "nubosimlistener.h"

NuboSimListener::NuboSimListener(Handler handler, QObject *parent)
    : QLocalServer(parent)
    , onConnection(std::move(handler))
{ }

void NuboSimListener::incomingConnection(quintptr socketDescriptor)
{
    onConnection(int(socketDescriptor));
}
