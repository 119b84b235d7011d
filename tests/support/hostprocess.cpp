/*
 * Runs the host program and gathers its exit code and standard output, either directly or under
 * xvfb-run, which takes the host's path and arguments after its own options. Both ways end in
 * runToEnd, which waits up to the given limit and then kills the whole process group.
 */
#include "support/hostprocess.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace {

const int killWaitMs = 5000;

// A process that leads a process group of its own, so that a run past its limit ends with
// everything it started (xvfb-run's X server and host), not only its first process.
class GroupProcess : public QProcess
{
public:
    void killGroup()
    {
        const qint64 pid = processId();
        // The pid is 0 when nothing runs, and a kill with 0 would signal the test's own group. A
        // negative pid names a group: -4711 reaches all processes in the group led by 4711.
        if (pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        kill();
    }

protected:
    // Runs in the child before the program is executed, so that whatever the program starts
    // inherits the group.
    void setupChildProcess() override { ::setpgid(0, 0); }
};

QString hostProgram()
{
    return QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host"));
}

HostProcess::Result runToEnd(const QString &program, const QStringList &arguments, int limitMs)
{
    GroupProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(program, arguments);
    HostProcess::Result result;
    result.finished = host.waitForFinished(limitMs);
    if (!result.finished) {
        // Read before the kill, which makes QProcess report a crash in place of the time-out.
        result.error = host.errorString();
        host.killGroup();
        host.waitForFinished(killWaitMs);
    }
    result.exitCode = host.exitCode();
    result.output = QString::fromUtf8(host.readAllStandardOutput());
    return result;
}

} // namespace

HostProcess::Result HostProcess::run(const QStringList &arguments, int limitMs)
{
    return runToEnd(hostProgram(), arguments, limitMs);
}

HostProcess::Result HostProcess::runOnOwnScreen(
    const QStringList &arguments, int limitMs, const QSize &screen)
{
    const QString screenText
        = QStringLiteral("-screen 0 %1x%2x24").arg(screen.width()).arg(screen.height());
    return runToEnd(QStringLiteral("xvfb-run"),
        QStringList { QStringLiteral("-a"), QStringLiteral("-s"), screenText, hostProgram() }
            + arguments,
        limitMs);
}
