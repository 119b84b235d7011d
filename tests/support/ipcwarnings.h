#pragma once

#include <QStringList>
#include <QtGlobal>

// Keeps the IPC library's warnings ("[nuboipc] ...") printed while it lives, and passes every
// message on to the handler that was installed before it.
class IpcWarnings
{
public:
    IpcWarnings();
    ~IpcWarnings();
    IpcWarnings(const IpcWarnings &) = delete;
    IpcWarnings &operator=(const IpcWarnings &) = delete;

    static QStringList &texts();

private:
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text);
};
