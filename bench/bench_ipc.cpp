// One request and its reply through the stand-in cloud process, beside a raw local-socket echo
// of the same number of bytes by a second process (so that both cross a process switch), in the
// same run.
#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcendpoint.h"
#include "nuboipc/nuboipcframe.h"
#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcthrift.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "nubo_types.h"

#include <cstdio>

namespace {

class Waiter : public QObject
{
    Q_OBJECT

public:
    bool done = false;
    bool ok = false;

public slots:
    void onReply(bool replyOk, const QString &, const NuboIpcResult &)
    {
        ok = replyOk;
        done = true;
    }
};

double requestSeconds = 0;
double echoSeconds = 0;
int requestBytes = 0;

void waitUntil(const bool &flag)
{
    while (!flag)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_NuboRequestReply(benchmark::State &state)
{
    orvix::nubo::NuboIpcArg arg;
    arg.method = "getNuboVersion";
    requestBytes
        = NuboIpcFrame::request("nubo-1-1", "nuboIpcCall", "NuboIpcArg", nuboipc::toBytes(arg))
              .encode()
              .size();
    Waiter waiter;
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        waiter.done = false;
        timer.start();
        NuboIpcAsynCallEx("nuboIpcCall", QGenericArgument("NuboIpcArg", &arg), &waiter, "onReply");
        waitUntil(waiter.done);
        total += timer.nsecsElapsed();
        if (!waiter.ok) {
            state.SkipWithError("the cloud process did not answer");
            return;
        }
    }
    requestSeconds = double(total) / 1e9 / double(state.iterations());
}

const char echoServerOption[] = "--echo-server";

// The second process of the raw echo: sends back whatever its one client writes.
int runEchoServer(const QString &name)
{
    QLocalServer server;
    QLocalServer::removeServer(name);
    if (!server.listen(name))
        return 1;
    QLocalSocket *echo = nullptr;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, &echo] {
        echo = server.nextPendingConnection();
        QObject::connect(
            echo, &QLocalSocket::readyRead, echo, [echo] { echo->write(echo->readAll()); });
        QObject::connect(echo, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit);
    });
    return QCoreApplication::exec();
}

void BM_RawSocketEcho(benchmark::State &state)
{
    const QString name = QDir(qEnvironmentVariable("MARLO_HOST_HOME")).filePath("bench-echo.sock");
    QProcess server;
    server.start(
        QCoreApplication::applicationFilePath(), { QString::fromLatin1(echoServerOption), name });
    QLocalSocket client;
    for (int i = 0; i < 250 && client.state() != QLocalSocket::ConnectedState; ++i) {
        client.connectToServer(name);
        if (!client.waitForConnected(20))
            QThread::msleep(20);
    }
    if (client.state() != QLocalSocket::ConnectedState) {
        state.SkipWithError("the echo process did not listen");
        return;
    }
    const QByteArray message(requestBytes > 0 ? requestBytes : 64, 'x');
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        timer.start();
        client.write(message);
        QByteArray got;
        while (got.size() < message.size()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            got += client.readAll();
        }
        total += timer.nsecsElapsed();
    }
    echoSeconds = double(total) / 1e9 / double(state.iterations());
    client.disconnectFromServer();
    server.waitForFinished(5000);
}

} // namespace

BENCHMARK(BM_NuboRequestReply)->UseRealTime();
BENCHMARK(BM_RawSocketEcho)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], echoServerOption) == 0)
        return runEchoServer(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir home;
    qputenv("MARLO_HOST_HOME", home.path().toLocal8Bit());
    QString program = nuboipc::nuboProgramPath();
    if (program.isEmpty())
        program = QDir(QCoreApplication::applicationDirPath()).filePath("nubo-sim");
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(program, QStringList());
    if (!sim.waitForStarted(5000)) {
        std::fprintf(stderr, "bench_ipc: cannot start %s\n", qPrintable(program));
        return 1;
    }
    for (int i = 0; i < 100 && !QFile::exists(nuboipc::serverName()); ++i)
        QThread::msleep(20);
    NuboIpcInit(false);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sim.kill();
    sim.waitForFinished(5000);

    if (requestSeconds > 0 && echoSeconds > 0)
        std::printf("request+reply through nubo-sim: %.1f us; raw echo of %d bytes: %.1f us; "
                    "ratio %.2f\n",
            requestSeconds * 1e6, requestBytes, echoSeconds * 1e6, requestSeconds / echoSeconds);
    return 0;
}

#include "bench_ipc.moc"
