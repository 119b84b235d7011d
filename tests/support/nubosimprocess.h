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

    // Empty when the simulator runs and listens; otherwise what went wrong.
    QString start(const QStringList &arguments = QStringList());
    void stop();
    QProcess::ProcessState state() const { return process.state(); }
    qint64 processId() const { return process.processId(); }

private:
    QProcess process;
};
