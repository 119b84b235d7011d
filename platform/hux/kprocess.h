#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The host runtime's process starter.
namespace hux {
namespace ksafe {

class KProcess
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    // Starts the program without waiting for it. This stand-in records every call and starts
    // only programs of this installation (beside the running program or the host's libraries)
    // that exist and may be executed; false when nothing was started.
    static bool StartDetach(const QString &program, const QStringList &arguments,
        const QString &workingDirectory = QString());

    static QList<Start> startsForTest();
    static void clearStartsForTest();
};

} // namespace ksafe
} // namespace hux
