#include "nubosimmodel.h"
#include "nubosimpushserver.h"
#include "nubosimquitsignals.h"
#include "nubosimserver.h"
#include "nubosimuploads.h"

#include "nuboipc/nuboipcendpoint.h"
#include "nuboipc/nuboipcframe.h"
#include "nuboipc/nuboipcframereader.h"
#include "nuboipc/nuboipcrecords.h"

#include "win/hosthome.h"
#include "win/namedmutex.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

// The running process may still be starting: it is given this long to answer.
const int handOverMs = 5000;
const int handOverPollMs = 50;

// Sends the command line to the running cloud process as a host's "cmdNotify" would, and
// waits for its answer.
bool handCommandOver(const QString &line)
{
    QLocalSocket socket;
    QDeadlineTimer deadline(handOverMs);
    while (true) {
        socket.connectToServer(nuboipc::serverName());
        if (socket.waitForConnected(handOverPollMs))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(handOverPollMs);
    }
    if (!nuboipc::peerIsSameUser(socket.socketDescriptor()))
        return false;
    const QString callId = QStringLiteral("handover-%1").arg(QCoreApplication::applicationPid());
    socket.write(NuboIpcFrame::listRequest(callId, QStringLiteral("cmdNotify"), { line }).encode());
    NuboIpcFrameReader reader;
    NuboIpcFrame frame;
    while (!deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
        reader.feed(socket.readAll());
        while (reader.takeFrame(&frame)) {
            if (frame.kind == NuboIpcFrame::Reply && frame.callId == callId)
                return frame.ok;
        }
        if (reader.hasError())
            return false;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's own poll loop rather than GLib's: it answers a request with far less work per wake-up,
    // and nothing here needs GLib's sources.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nubo-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in cloud-document process."));
    parser.addHelpOption();
    const QCommandLineOption seedOption(QStringLiteral("seed"),
        QStringLiteral("JSON file the model starts from."), QStringLiteral("file"));
    const QCommandLineOption commandOption(QStringLiteral("command"),
        QStringLiteral("Command line to act on at start."), QStringLiteral("line"));
    parser.addOption(seedOption);
    parser.addOption(commandOption);
    const QCommandLineOption pushServerOption(QStringLiteral("push-server"),
        QStringLiteral("Also push every event, framed, to local push clients of NAME."),
        QStringLiteral("NAME"));
    const QCommandLineOption pushBytesOption(QStringLiteral("push-bytes"),
        QStringLiteral("Raw bytes sent to every push client when it connects."),
        QStringLiteral("file"));
    parser.addOption(pushServerOption);
    parser.addOption(pushBytesOption);
    const QCommandLineOption uploadPaceOption(QStringLiteral("upload-pace"),
        QStringLiteral("Uploads take PERCENT of their usual time (tests shorten them)."),
        QStringLiteral("percent"));
    parser.addOption(uploadPaceOption);
    parser.process(app);
    if (parser.isSet(uploadPaceOption))
        NuboSimUploads::setPacePercent(parser.value(uploadPaceOption).toInt());

    win::NamedMutexOwner mutex;
    if (!mutex.acquire(QStringLiteral("__#_NUBO_MUTEX_KEY_#__"))) {
        if (!parser.isSet(commandOption)) {
            std::fprintf(stderr, "nubo-sim: another cloud process is running; exiting\n");
            return 1;
        }
        const bool handed = handCommandOver(parser.value(commandOption));
        std::fprintf(stderr, "nubo-sim: another cloud process is running; %s\n",
            handed ? "it took the command" : "the command could not be handed to it");
        return handed ? 0 : 1;
    }

    const QString seedPath = parser.isSet(seedOption) ? parser.value(seedOption)
                                                      : QStringLiteral(":/nubo-sim/seed.json");
    QFile seedFile(seedPath);
    if (!seedFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "nubo-sim: cannot read seed %s\n", qPrintable(seedPath));
        return 2;
    }
    NuboSimModel model;
    QString error;
    if (!model.load(seedFile.readAll(), &error)) {
        std::fprintf(
            stderr, "nubo-sim: bad seed %s: %s\n", qPrintable(seedPath), qPrintable(error));
        return 2;
    }

    // Before the socket exists, so that a stop at any later moment removes it.
    NuboSimQuitSignals quitSignals;
    if (!quitSignals.install())
        std::fprintf(stderr, "nubo-sim: SIGTERM and SIGINT will leave the pid file behind\n");
    nuboipc::registerRecordTypes();
    NuboSimServer server(&model);
    // Before the socket exists: a host that can reach the process already finds the login a start
    // command made.
    if (parser.isSet(commandOption))
        server.handleCommand(parser.value(commandOption));
    const QString name = nuboipc::serverName();
    if (!server.listen(name, &error)) {
        std::fprintf(
            stderr, "nubo-sim: cannot listen on %s: %s\n", qPrintable(name), qPrintable(error));
        return 3;
    }
    std::fprintf(stderr, "nubo-sim: listening on %s\n", qPrintable(name));
    NuboSimPushServer pushServer;
    if (parser.isSet(pushServerOption)) {
        QByteArray rawBytes;
        if (parser.isSet(pushBytesOption)) {
            QFile raw(parser.value(pushBytesOption));
            if (!raw.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "nubo-sim: cannot read %s\n",
                    qPrintable(parser.value(pushBytesOption)));
                return 2;
            }
            rawBytes = raw.readAll();
        }
        if (!pushServer.listen(parser.value(pushServerOption), rawBytes, &error)) {
            std::fprintf(stderr, "nubo-sim: cannot push: %s\n", qPrintable(error));
            return 3;
        }
        server.setPushServer(&pushServer);
    }
    // Lets scripts and tests stop the process that they had started detached.
    // Written whole or not at all, so a reader never sees an empty file.
    const QString pidPath = win::hostHomeFile(QStringLiteral("nubo-sim.pid"));
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    QSaveFile pidFile(pidPath);
    if (pidFile.open(QIODevice::WriteOnly)) {
        pidFile.write(pid);
        pidFile.commit();
    }
    const int status = app.exec();
    // The socket goes with the server; the pid file only while it still names this process.
    QFile written(pidPath);
    if (written.open(QIODevice::ReadOnly) && written.readAll() == pid)
        written.remove();
    return status;
}
