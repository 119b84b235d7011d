/*
 * Starts the host's launcher either with an argument list or with one command-line text; both ways
 * fetch the path, put it to the host's check and start nothing when that refuses.
 */
#include "core/suitelauncher.h"

#include "hux/huxdirs.h"
#include "hux/kprocess.h"
#include "zeqlite/zeqliteprocess.h"

bool startSuiteLauncher(const QStringList &arguments)
{
    const QString launcher = hux::dirs::launchExePath();
    if (!hux::ksafe::KProcess::checkApplicationSafe(launcher))
        return false;
    return hux::ksafe::KProcess::StartDetach(launcher, arguments, QString());
}

bool startSuiteLauncherCommand(const QString &commandLine)
{
    const QString launcher = hux::dirs::launchExePath();
    if (!hux::ksafe::KProcess::checkApplicationSafe(launcher))
        return false;
    return zeqlite::startProcess(launcher, commandLine);
}
