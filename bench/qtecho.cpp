// An echo between two processes as a Qt program writes it by hand: a QLocalServer in a child
// process sends back each message it reads; the parent's QLocalSocket sends from its event loop
// and reads in readyRead. It shows what waiting in an event loop costs against the blocking
// echo, with nothing of the IPC library in it.
// Usage: bench_qtecho BYTES CALLS; prints one JSON line like bench_rawecho.
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

const int maxBytes = 1 << 20;
// Bounds each of the parent's waits on the child separately: its first output, the connection and
// its exit.
const int connectLimitMs = 5000;
const int runLimitMs = 120000;
// The order matches perSecond and the keys 1, 4 and 16 written out in the JSON format, so a change
// here needs both changed too.
const int depths[] = { 1, 4, 16 };

int serve(const QString &name, int bytes)
{
    QLocalServer server;
    // A socket file left by a run that crashed would make listen fail on Unix.
    QLocalServer::removeServer(name);
    if (!server.listen(name))
        return 1;
    // The parent waits for this output before it connects. Standard output is a pipe here and so
    // buffered; without the flush the line would stay in this process while the event loop runs.
    std::printf("listening\n");
    std::fflush(stdout);
    QObject::connect(&server, &QLocalServer::newConnection, [&server, bytes] {
        QLocalSocket *peer = server.nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, bytes] {
            // The socket is a byte stream, so one signal may bring part of a message or several.
            // With bytes at 100 and 250 available, two messages go back and 50 bytes wait for the
            // next signal. bytes must be at least 1, or the loop would not end.
            while (peer->bytesAvailable() >= bytes)
                peer->write(peer->read(bytes));
        });
        // The parent's disconnect is what ends this process.
        QObject::connect(peer, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit);
    });
    return QCoreApplication::exec();
}

// Sends CALLS messages with DEPTH in flight; each answer read lets the next one go.
class Driver : public QObject
{
public:
    Driver(QLocalSocket &socket, int bytes, int calls, int depth)
        : socket(socket)
        , message(bytes, 'x')
        , calls(calls)
        , depth(depth)
    { }

    bool run()
    {
        // The connection is kept so that it can be cut after the run: main uses one socket for
        // several drivers, and the first still exists while later ones run. Left connected, it
        // would take their answers.
        QMetaObject::Connection reading
            = connect(&socket, &QLocalSocket::readyRead, this, &Driver::onReadyRead);
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Ends the loop if answers stop coming; answered is then short of calls and run returns
        // false.
        limit.start(runLimitMs);
        // Must start before the first send, which reads this clock for its timestamp.
        clock.start();
        for (; sent < depth && sent < calls; ++sent)
            send();
        loop.exec();
        disconnect(reading);
        elapsedUs = double(clock.nsecsElapsed()) / 1e3;
        return answered == calls;
    }

    std::vector<double> roundTripUs;
    double elapsedUs = 0;

private:
    void send()
    {
        sentAtNs.push_back(clock.nsecsElapsed());
        socket.write(message);
    }

    void onReadyRead()
    {
        while (socket.bytesAvailable() >= message.size()) {
            socket.read(message.size());
            // The stream keeps order, so the answer numbered answered belongs to the send with the
            // same index. At depths above 1 the time includes waiting behind earlier messages.
            roundTripUs.push_back(double(clock.nsecsElapsed() - sentAtNs[size_t(answered)]) / 1e3);
            ++answered;
            // With 10 calls at depth 4, run sends 4, the first 6 answers each send one more, and
            // the last 4 only drain what is in flight.
            if (sent < calls) {
                send();
                ++sent;
            }
        }
        if (answered == calls)
            loop.quit();
    }

    QLocalSocket &socket;
    QByteArray message;
    int calls;
    int depth;
    int sent = 0;
    int answered = 0;
    std::vector<qint64> sentAtNs;
    QElapsedTimer clock;
    QEventLoop loop;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The program starts itself as its own echo process, so this form is handled before the user's
    // arguments are checked.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--serve"))
        return serve(arguments.at(2), arguments.at(3).toInt());
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: bench_qtecho BYTES CALLS\n");
        return 1;
    }
    const int bytes = arguments.at(1).toInt();
    const int calls = arguments.at(2).toInt();
    // toInt gives 0 for text that is not a number, so that is refused here as well.
    if (bytes < 1 || bytes > maxBytes || calls < 1) {
        std::fprintf(stderr, "bench_qtecho: BYTES in 1..%d and CALLS of at least 1\n", maxBytes);
        return 1;
    }
    // The process id keeps runs at the same time from sharing a socket name.
    const QString name = QStringLiteral("bench-qtecho-%1").arg(QCoreApplication::applicationPid());
    QProcess server;
    // Only the child's errors go to the terminal; its standard output stays readable here, as the
    // wait for its first line needs.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--serve"), name, QString::number(bytes) });
    if (!server.waitForReadyRead(connectLimitMs)) {
        std::fprintf(stderr, "bench_qtecho: the echo process did not listen\n");
        return 1;
    }
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(connectLimitMs)) {
        std::fprintf(stderr, "bench_qtecho: cannot reach the echo process\n");
        return 1;
    }

    // One message in flight at a time, so these round trips hold no queueing; the median and p95
    // come from this run alone.
    Driver single(socket, bytes, calls, 1);
    if (!single.run()) {
        std::fprintf(stderr, "bench_qtecho: the echo process went away\n");
        return 1;
    }
    double perSecond[3] = {};
    for (int i = 0; i < 3; ++i) {
        Driver driver(socket, bytes, calls, depths[i]);
        // 1000 calls in 50000 us are 1000 / 0.05 = 20000 per second; a run that does not complete
        // is reported as 0.
        perSecond[i] = driver.run() ? calls / (driver.elapsedUs / 1e6) : 0;
    }
    // Has to come before the wait, since the child quits on the disconnect.
    socket.disconnectFromServer();
    server.waitForFinished(connectLimitMs);

    const double median = benchstats::median(single.roundTripUs);
    const double p95 = benchstats::percentile(single.roundTripUs, 0.95);
    std::printf("{\"bytes\": %d, \"calls\": %d, \"median_us\": %.3f, \"p95_us\": %.3f, "
                "\"throughput_per_s\": {\"1\": %.0f, \"4\": %.0f, \"16\": %.0f}}\n",
        bytes, calls, median, p95, perSecond[0], perSecond[1], perSecond[2]);
    return 0;
}
