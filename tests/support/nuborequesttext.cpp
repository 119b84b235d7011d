/*
 * Turns recorded requests into one text each, so that a test can compare a whole sequence as a
 * string list.
 */
#include "support/nuborequesttext.h"

#include "nubo_types.h"

QString NuboRequestText::of(const FakeNuboPeer &peer, const FakeNuboPeer::Request &request)
{
    if (request.structName == QLatin1String("NuboIpcArg")) {
        const auto arg = peer.decode<orvix::nubo::NuboIpcArg>(request);
        QStringList entries;
        // The entries a=1 and b=2 under the method m give "m a=1;b=2".
        for (const auto &entry : arg.argMap)
            entries << QString::fromStdString(entry.first + "=" + entry.second);
        return request.ipcMethod() + QLatin1Char(' ') + entries.join(QLatin1Char(';'));
    }
    // The texts x and y give "m x|y"; without any, the space after the method remains.
    return request.method + QLatin1Char(' ') + request.args.join(QLatin1Char('|'));
}

QStringList NuboRequestText::all(const FakeNuboPeer &peer)
{
    QStringList texts;
    for (const FakeNuboPeer::Request &request : peer.requests())
        texts << of(peer, request);
    return texts;
}
