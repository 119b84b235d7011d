// One request and its reply through the add-on's IPC client to a real nubo-sim, beside a plain
// blocking echo of the same number of bytes between two processes over a Unix socket
// (bench_rawecho, in C), the same echo waiting as two event loops do (bench_rawecho --poll: the
// floor of that shape), a framed Thrift echo (bench_thriftecho) and a QLocalSocket echo as a Qt
// program writes it by hand (bench_qtecho), in the same run: per-call
// median and p95, and the throughput with 1, 4 and 16 calls in flight, taken in rounds that
// alternate the sides. The log lines go to a file; the terminal gets a table.
#include "benchstats.h"
#include "ipc/knuboipcclient.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "nubo_types.h"

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int defaultCalls = 5000;
const int warmCalls = 200;
const int simStartLimitMs = 10000;
// How often main looks for the server's socket while nubo-sim starts.
const int simPollMs = 20;
// Applies to each Driver run, not to the whole benchmark.
const int runLimitMs = 5 * 60 * 1000;
const int echoLimitMs = 5 * 60 * 1000;
// Each depth is also a key, such as "16", looked up in the throughput_per_s object of the echo
// programs; a depth they do not report reads as 0.
const QList<int> depths = { 1, 4, 16 };
const int rounds = 5;

const char usage[] = "usage: bench_ipc [--calls N] [--json FILE] [--log FILE]\n"
                     "  --calls N    calls per figure (default 5000)\n"
                     "  --json FILE  writes the figures there\n"
                     "  --log FILE   where the log lines go (default bench_ipc.log)\n";

// Keeps a number of requests in flight until the count is done; each reply sends the next.
class Driver : public QObject
{
    Q_OBJECT

public:
    // A driver serves one run: its counters and samples are never reset, so each measurement makes
    // a new one.
    Driver(int calls, int depth)
        : calls(calls)
        , depth(depth)
    {
        arg.method = "getNuboVersion";
    }

    // False when a call was refused, failed or the run took too long.
    bool run()
    {
        // Fills the window with the first requests, then leaves the rest to onReply, which sends
        // one request per reply. With depth 4 there are 4 in flight until the last call is sent,
        // after which the window drains.
        QEventLoop loop;
        finish = [&loop] { loop.quit(); };
        // Bound to the loop, so it goes away with it. When it fires first, answered is still below
        // calls and the run counts as failed.
        QTimer::singleShot(runLimitMs, &loop, &QEventLoop::quit);
        clock.start();
        // Stops at the number of calls when that is smaller than the depth: 10 calls at depth 16
        // send 10.
        for (int i = 0; i < depth && sent < calls; ++i)
            send();
        // A quit before exec() has no effect, so a refusal in the loop above, or a run already
        // complete, must not enter the event loop.
        if (!failed && answered < calls)
            loop.exec();
        elapsedNs = clock.nsecsElapsed();
        return !failed && answered == calls;
    }

    // For example, 1000 calls in 50,000,000 ns are 0.05 s, which gives 20000 calls per second.
    double perSecond() const { return elapsedNs > 0 ? double(calls) / (elapsedNs / 1e9) : 0; }

    // Filled at depth 1 alone; stays empty for the deeper runs.
    std::vector<double> roundTripUs;
    // One value per send at any depth: how long asyncCallEx held the caller, without the wait for
    // the reply.
    std::vector<double> sendUs;

public slots:
    void onReply(bool ok, const QString &, const NuboIpcResult &)
    {
        // The clock is read before any other work. With more than one request in flight, sinceSend
        // belongs to the latest send and not to the request answered here, so no round trip is
        // recorded.
        if (depth == 1)
            roundTripUs.push_back(double(sinceSend.nsecsElapsed()) / 1e3);
        // Failed replies count as answered too; the failed flag is what makes run() return false.
        ++answered;
        if (!ok)
            failed = true;
        // The first failure ends the run at once, without waiting for the other requests in
        // flight.
        if (failed || answered == calls) {
            finish();
            return;
        }
        // Towards the end everything is sent while replies are still due, so those replies send
        // nothing.
        if (sent < calls)
            send();
    }

private:
    void send()
    {
        ++sent;
        // Started before the call, so that both the send time and the round trip include the work
        // of asyncCallEx.
        sinceSend.start();
        // QGenericArgument holds a type name and a bare pointer, which is why arg is a member that
        // lives as long as the driver. The slot is passed by name, so renaming onReply means
        // changing this string as well.
        const QString callId = KNuboIpcClient::instance()->asyncCallEx(
            QStringLiteral("nuboIpcCall"), QGenericArgument("NuboIpcArg", &arg), this, "onReply");
        sendUs.push_back(double(sinceSend.nsecsElapsed()) / 1e3);
        // An empty id means the call was refused. No reply can be expected for it, so the loop has
        // to be ended from here.
        if (callId.isEmpty()) {
            failed = true;
            if (finish)
                finish();
        }
    }

    orvix::nubo::NuboIpcArg arg;
    const int calls;
    const int depth;
    int sent = 0;
    int answered = 0;
    bool failed = false;
    std::function<void()> finish;
    QElapsedTimer clock;
    QElapsedTimer sinceSend;
    qint64 elapsedNs = 0;
};

// The time a process's main thread has run, in ns; 0 when it cannot be read.
qint64 cpuNs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The first field is the time spent on the CPU. It is a running total, so callers take the
    // difference of two readings.
    return stat.readAll().split(' ').value(0).toLongLong();
}

// The figures of an echo program beside this one; empty when it failed.
QJsonObject runEcho(
    const QString &program, int bytes, int calls, const QStringList &options = QStringList())
{
    QProcess echo;
    // The echo program's error output follows this process's stderr into the log file, while its
    // stdout is kept for the JSON below.
    echo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    echo.start(QDir(QCoreApplication::applicationDirPath()).filePath(program),
        QStringList { QString::number(bytes), QString::number(calls) } + options);
    // Blocks until the program ends, so no marlo call runs beside it. A program that cannot start,
    // runs past the limit or exits with an error gives the empty object.
    if (!echo.waitForFinished(echoLimitMs) || echo.exitCode() != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(echo.readAllStandardOutput()).object();
}

} // namespace

int main(int argc, char **argv)
{
    int calls = defaultCalls;
    QString jsonPath;
    QString logPath = QStringLiteral("bench_ipc.log");
    for (int i = 1; i < argc; ++i) {
        const QByteArray name = argv[i];
        // Options come in pairs of name and value. A name at the very end gets an empty value, so
        // a lone --calls becomes 0 and is refused below, as is text that is not a number.
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (name == "--calls")
            calls = value.toInt();
        else if (name == "--json")
            jsonPath = value;
        else if (name == "--log")
            logPath = value;
        else {
            std::fputs(usage, name == "--help" ? stdout : stderr);
            return name == "--help" ? 0 : 1;
        }
        ++i;
    }
    // Up to here errors go to stderr. Once stderr is turned into the log file, messages for the
    // user are printed on stdout instead.
    if (calls < 1) {
        std::fprintf(stderr, "bench_ipc: --calls takes a number of at least 1\n");
        return 1;
    }
    // The library's and the cloud process's log lines go to the file, the figures to the terminal.
    const int logFd
        = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (logFd < 0) {
        std::fprintf(stderr, "bench_ipc: cannot write %s\n", qPrintable(logPath));
        return 1;
    }
    ::dup2(logFd, STDERR_FILENO);
    ::close(logFd);

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Set before nubo-sim starts, so that the child inherits the same fresh home and both
    // processes work in one place.
    qputenv("MARLO_HOST_HOME", home.path().toLocal8Bit());
    // Taken before nubo-sim and the calls add load of their own; its counterpart is read after the
    // last round.
    const QJsonObject before = benchstats::machine();

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedChannels);
    sim.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("nubo-sim")),
        QStringList());
    // This tells that the process runs, not yet that it takes connections; the polling below waits
    // for its socket.
    if (!sim.waitForStarted(simStartLimitMs)) {
        std::printf("bench_ipc: cannot start nubo-sim\n");
        return 1;
    }
    QEventLoop waitForSim;
    QTimer poll;
    QElapsedTimer simClock;
    simClock.start();
    QObject::connect(&poll, &QTimer::timeout, &waitForSim, [&] {
        // Ends on either the socket file or the time limit and does not tell them apart: the
        // warm-up run is what finds out whether the server answers.
        if (QFile::exists(nuboipc::serverName()) || simClock.elapsed() > simStartLimitMs)
            waitForSim.quit();
    });
    poll.start(simPollMs);
    waitForSim.exec();
    poll.stop();

    orvix::nubo::NuboIpcArg arg;
    arg.method = "getNuboVersion";
    // The frame is encoded here for its size alone. The echo programs get that number, so that
    // they carry as many bytes as one marlo request.
    const int requestBytes
        = NuboIpcFrame::request("nubo-1-1", "nuboIpcCall", "NuboIpcArg", nuboipc::toBytes(arg))
              .encode()
              .size();

    // These calls are not measured; they take the cost of first use, such as connecting, out of
    // the first round.
    Driver warm(warmCalls, 1);
    if (!warm.run()) {
        std::printf("bench_ipc: the cloud process did not answer\n");
        sim.kill();
        return 1;
    }
    // In rounds, each side in turn, so that a change of the machine's load meets both alike;
    // each figure is the median of its rounds' figures.
    const int roundCalls = qMax(1, calls / rounds);
    bool singleOk = true;
    std::vector<double> marloMedians, marloP95s, sendMedians, echoMedians, echoP95s, thriftMedians,
        thriftP95s, qtMedians, qtP95s, pollMedians, pollP95s;
    std::vector<double> allRoundTrips, allSends;
    // What one call costs each process, with one call in flight.
    std::vector<double> hostCpuUs, simCpuUs;
    // The outer index is the position in depths, the inner one the round: marloRates[1] holds the
    // five rates with 4 calls in flight.
    std::vector<std::vector<double>> marloRates(size_t(depths.size())),
        echoRates(size_t(depths.size())), thriftRates(size_t(depths.size())),
        qtRates(size_t(depths.size())), pollRates(size_t(depths.size()));
    for (int round = 0; round < rounds; ++round) {
        Driver single(roundCalls, 1);
        // Both CPU readings enclose the run with one call in flight and nothing else, so the
        // throughput runs and the echo programs do not count towards the cost per call.
        const qint64 hostCpuBefore = cpuNs(QCoreApplication::applicationPid());
        const qint64 simCpuBefore = cpuNs(sim.processId());
        // run() stands first so that it still runs after an earlier round has failed; the other
        // way round, && would skip it.
        singleOk = single.run() && singleOk;
        // Nanoseconds over the whole round become microseconds per call: 25,000,000 ns over 1000
        // calls are 25 us.
        hostCpuUs.push_back(
            double(cpuNs(QCoreApplication::applicationPid()) - hostCpuBefore) / 1e3 / roundCalls);
        simCpuUs.push_back(double(cpuNs(sim.processId()) - simCpuBefore) / 1e3 / roundCalls);
        marloMedians.push_back(benchstats::median(single.roundTripUs));
        marloP95s.push_back(benchstats::percentile(single.roundTripUs, 0.95));
        sendMedians.push_back(benchstats::median(single.sendUs));
        allRoundTrips.insert(
            allRoundTrips.end(), single.roundTripUs.begin(), single.roundTripUs.end());
        allSends.insert(allSends.end(), single.sendUs.begin(), single.sendUs.end());
        // Depth 1 is run again here for its rate, apart from the run above that gave the
        // latencies.
        for (int i = 0; i < depths.size(); ++i) {
            Driver driver(roundCalls, depths[i]);
            // A failed run enters the round's rate as 0, which keeps one entry per round in each
            // list.
            marloRates[size_t(i)].push_back(driver.run() ? driver.perSecond() : 0);
        }
        // Each echo program runs once per round and reports latency and throughput together. A
        // failed one gives an empty object, whose values read as 0 below.
        const QJsonObject echo = runEcho(QStringLiteral("bench_rawecho"), requestBytes, roundCalls);
        const QJsonObject thrift
            = runEcho(QStringLiteral("bench_thriftecho"), requestBytes, roundCalls);
        const QJsonObject qt = runEcho(QStringLiteral("bench_qtecho"), requestBytes, roundCalls);
        const QJsonObject polled = runEcho(QStringLiteral("bench_rawecho"), requestBytes,
            roundCalls, { QStringLiteral("--poll") });
        pollMedians.push_back(polled.value(QStringLiteral("median_us")).toDouble());
        pollP95s.push_back(polled.value(QStringLiteral("p95_us")).toDouble());
        const QJsonObject pollPerSecond
            = polled.value(QStringLiteral("throughput_per_s")).toObject();
        qtMedians.push_back(qt.value(QStringLiteral("median_us")).toDouble());
        qtP95s.push_back(qt.value(QStringLiteral("p95_us")).toDouble());
        const QJsonObject qtPerSecond = qt.value(QStringLiteral("throughput_per_s")).toObject();
        echoMedians.push_back(echo.value(QStringLiteral("median_us")).toDouble());
        echoP95s.push_back(echo.value(QStringLiteral("p95_us")).toDouble());
        thriftMedians.push_back(thrift.value(QStringLiteral("median_us")).toDouble());
        thriftP95s.push_back(thrift.value(QStringLiteral("p95_us")).toDouble());
        const QJsonObject echoPerSecond = echo.value(QStringLiteral("throughput_per_s")).toObject();
        const QJsonObject thriftPerSecond
            = thrift.value(QStringLiteral("throughput_per_s")).toObject();
        for (int i = 0; i < depths.size(); ++i) {
            // The echo programs key their rates by the depth as text, so depth 4 is found under
            // "4".
            const QString key = QString::number(depths[i]);
            echoRates[size_t(i)].push_back(echoPerSecond.value(key).toDouble());
            thriftRates[size_t(i)].push_back(thriftPerSecond.value(key).toDouble());
            qtRates[size_t(i)].push_back(qtPerSecond.value(key).toDouble());
            pollRates[size_t(i)].push_back(pollPerSecond.value(key).toDouble());
        }
    }
    sim.kill();
    // Waits for the end, so that the process is gone before its home directory is removed on
    // return.
    sim.waitForFinished(simStartLimitMs);

    QJsonObject throughput;
    for (int i = 0; i < depths.size(); ++i) {
        // The median over rounds keeps one disturbed round from deciding the figure: rates of 90,
        // 100, 101, 102 and 20 give 100.
        const double marlo = benchstats::median(marloRates[size_t(i)]);
        const double raw = benchstats::median(echoRates[size_t(i)]);
        throughput.insert(QString::number(depths[i]),
            QJsonObject { { QStringLiteral("marlo"), marlo }, { QStringLiteral("baseline"), raw },
                { QStringLiteral("thrift_echo"), benchstats::median(thriftRates[size_t(i)]) },
                { QStringLiteral("qt_echo"), benchstats::median(qtRates[size_t(i)]) },
                { QStringLiteral("poll_echo"), benchstats::median(pollRates[size_t(i)]) },
                { QStringLiteral("ratio"), benchstats::ratio(marlo, raw) } });
    }
    const double marloMedian = benchstats::median(marloMedians);
    const double echoMedian = benchstats::median(echoMedians);
    const double thriftMedian = benchstats::median(thriftMedians);
    const double qtMedian = benchstats::median(qtMedians);
    const double pollMedian = benchstats::median(pollMedians);
    const int echoCalls = roundCalls * rounds;
    // One side's per-call figure: the median of the rounds' medians and of their p95s.
    const auto figure = [](double median, const std::vector<double> &p95s, int count) {
        return QJsonObject { { QStringLiteral("median"), median },
            { QStringLiteral("p95"), benchstats::median(p95s) },
            { QStringLiteral("count"), count } };
    };
    // marlo's count is the number of round trips really recorded, while the echo sides state the
    // calls asked of them. marlo is the first argument of each ratio, here and in the throughput
    // table.
    const QJsonObject perCall {
        { QStringLiteral("marlo"), figure(marloMedian, marloP95s, int(allRoundTrips.size())) },
        { QStringLiteral("baseline"), figure(echoMedian, echoP95s, echoCalls) },
        { QStringLiteral("thrift_echo"), figure(thriftMedian, thriftP95s, echoCalls) },
        { QStringLiteral("ratio"), benchstats::ratio(marloMedian, echoMedian) },
        { QStringLiteral("qt_echo"), figure(qtMedian, qtP95s, echoCalls) },
        { QStringLiteral("ratio_to_thrift_echo"), benchstats::ratio(marloMedian, thriftMedian) },
        { QStringLiteral("ratio_to_qt_echo"), benchstats::ratio(marloMedian, qtMedian) },
        { QStringLiteral("poll_echo"), figure(pollMedian, pollP95s, echoCalls) },
        { QStringLiteral("ratio_to_poll_echo"), benchstats::ratio(marloMedian, pollMedian) },
    };
    const QJsonObject after = benchstats::machine();

    const QJsonObject marloCall = perCall.value(QStringLiteral("marlo")).toObject();
    std::printf("request and reply, %d bytes out, %d calls per figure in %d rounds%s\n",
        requestBytes, roundCalls * rounds, rounds, singleOk ? "" : " (some marlo calls failed)");
    std::printf("%-28s %12s %12s %8s %12s %12s %12s\n", "", "marlo", "raw C echo", "ratio",
        "poll echo", "Thrift echo", "Qt echo");
    // Reads the p95 back from perCall, so that the table and the JSON file show the same number.
    const auto p95Of = [&perCall](const char *side) {
        return perCall.value(QLatin1String(side))
            .toObject()
            .value(QStringLiteral("p95"))
            .toDouble();
    };
    // Columns run marlo, raw, ratio, poll, Thrift, Qt, with the widths of the header above; a new
    // side has to be added to the header and to each row in the same place.
    std::printf("%-28s %12.1f %12.1f %8.2f %12.1f %12.1f %12.1f\n", "per call, median (us)",
        marloMedian, echoMedian, perCall.value(QStringLiteral("ratio")).toDouble(), pollMedian,
        thriftMedian, qtMedian);
    // The empty text fills the ratio column, since no ratio is worked out for p95.
    std::printf("%-28s %12.1f %12.1f %8s %12.1f %12.1f %12.1f\n", "per call, p95 (us)",
        p95Of("marlo"), p95Of("baseline"), "", p95Of("poll_echo"), p95Of("thrift_echo"),
        p95Of("qt_echo"));
    // The median of the rounds' medians, whereas send_us in the JSON file summarises the samples
    // of all rounds together.
    std::printf("%-28s %12.1f\n", "the send alone, median (us)", benchstats::median(sendMedians));
    std::printf("%-28s %12.1f\n", "CPU per call, host (us)", benchstats::median(hostCpuUs));
    std::printf("%-28s %12.1f\n", "CPU per call, nubo-sim (us)", benchstats::median(simCpuUs));
    for (int depth : depths) {
        // Looked up by the same text key under which the loop above stored the depth.
        const QJsonObject row = throughput.value(QString::number(depth)).toObject();
        std::printf("%-28s %12.0f %12.0f %8.2f %12.0f %12.0f %12.0f\n",
            qPrintable(QStringLiteral("calls/s, %1 in flight").arg(depth)),
            row.value(QStringLiteral("marlo")).toDouble(),
            row.value(QStringLiteral("baseline")).toDouble(),
            row.value(QStringLiteral("ratio")).toDouble(),
            row.value(QStringLiteral("poll_echo")).toDouble(),
            row.value(QStringLiteral("thrift_echo")).toDouble(),
            row.value(QStringLiteral("qt_echo")).toDouble());
    }
    std::printf("%s\n", qPrintable(benchstats::machineLine(before, after)));
    std::printf("log lines: %s\n", qPrintable(logPath));

    // Written after the table, so a path that cannot be opened costs the file and the exit code,
    // not the printed figures.
    if (!jsonPath.isEmpty()) {
        const QJsonObject document {
            { QStringLiteral("machine"), before },
            { QStringLiteral("loadavg_end"), after.value(QStringLiteral("loadavg")) },
            { QStringLiteral("calls"), roundCalls * rounds },
            { QStringLiteral("rounds"), rounds },
            { QStringLiteral("request_bytes"), requestBytes },
            { QStringLiteral("per_call_us"), perCall },
            { QStringLiteral("cpu_per_call_us"),
                QJsonObject { { QStringLiteral("host"), benchstats::median(hostCpuUs) },
                    { QStringLiteral("nubo_sim"), benchstats::median(simCpuUs) } } },
            { QStringLiteral("send_us"),
                QJsonObject { { QStringLiteral("marlo"), benchstats::summary(allSends) } } },
            { QStringLiteral("throughput_per_s"), throughput },
        };
        QFile file(jsonPath);
        if (!file.open(QIODevice::WriteOnly)) {
            std::printf("bench_ipc: cannot write %s\n", qPrintable(jsonPath));
            return 1;
        }
        file.write(QJsonDocument(document).toJson());
    }
    // Success depends on the latency runs alone.
    return singleOk ? 0 : 1;
}

#include "bench_ipc.moc"
