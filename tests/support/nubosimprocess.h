#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The cloud-process simulator run beside a test: started from the build's tool folder, ready
// once its IPC server socket exists, killed when stopped or destroyed.
class NuboSimProcess
{
public:
    NuboSimProcess() = default;
    ~NuboSimProcess();
    NuboSimProcess(const NuboSimProcess &) = delete;
    NuboSimProcess &operator=(const NuboSimProcess &) = delete;

    enum class Log { Forwarded, Kept };

    // Empty when the simulator runs and listens; otherwise what went wrong. Its log goes to the
    // test's own error output, or is kept for takeLog.
    QString start(const QStringList &arguments = QStringList(), Log log = Log::Forwarded);
    // What a simulator started with a kept log wrote since the last call.
    QString takeLog();
    void stop();
    QProcess::ProcessState state() const { return process.state(); }
    qint64 processId() const { return process.processId(); }

private:
    QProcess process;
};
