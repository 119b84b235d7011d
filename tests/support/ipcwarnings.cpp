/*
 * Collects matching warnings in one static list, which outlives the object and is emptied when the
 * next one is made.
 */
#include "support/ipcwarnings.h"

namespace {

QtMessageHandler previousHandler = nullptr;

} // namespace

IpcWarnings::IpcWarnings()
{
    texts().clear();
    // Only one object may live at a time: a second would save keep as the previous handler, and
    // keep would then call itself without end.
    previousHandler = qInstallMessageHandler(&IpcWarnings::keep);
}

IpcWarnings::~IpcWarnings()
{
    qInstallMessageHandler(previousHandler);
}

QStringList &IpcWarnings::texts()
{
    static QStringList printed;
    return printed;
}

void IpcWarnings::keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("[nuboipc]")))
        texts() << text;
    if (previousHandler)
        previousHandler(type, context, text);
}
