#include "support/hostprocess.h"

#include <QDir>
#include <QProcess>

namespace {

const int killWaitMs = 5000;

QString hostProgram()
{
    return QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host"));
}

HostProcess::Result runToEnd(const QString &program, const QStringList &arguments, int limitMs)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(program, arguments);
    HostProcess::Result result;
    result.finished = host.waitForFinished(limitMs);
    if (!result.finished) {
        result.error = host.errorString();
        host.kill();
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
