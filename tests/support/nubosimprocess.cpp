/*
 * Starts the simulator in two waited steps, first the process and then its server socket, with up
 * to five seconds for each. When the socket does not appear, start returns a text but leaves the
 * process running, for stop or the destructor to kill.
 */
#include "support/nubosimprocess.h"

#include "nuboipc/nuboipcendpoint.h"

#include <QDir>
#include <QFile>
#include <QtTest>

NuboSimProcess::~NuboSimProcess()
{
    stop();
}

QString NuboSimProcess::start(const QStringList &arguments, Log log)
{
    const QString program = QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath("nubo-sim");
    // With a forwarded log nothing is buffered here, so takeLog returns an empty text.
    process.setProcessChannelMode(
        log == Log::Kept ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return program;
    if (!QTest::qWaitFor([] { return QFile::exists(nuboipc::serverName()); }, 5000))
        return QStringLiteral("no IPC server at ") + nuboipc::serverName();
    return QString();
}

QString NuboSimProcess::takeLog()
{
    return QString::fromUtf8(process.readAllStandardError());
}

void NuboSimProcess::stop()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}
