/*
 * Puts a shell script at the host's launcher path, and deletes it again, so that a test can read
 * what the launcher was started with.
 */
#include "support/fakelauncher.h"

#include "hux/huxdirs.h"

#include <QByteArray>
#include <QFile>

bool FakeLauncher::install(const QString &logPath)
{
    const QByteArray log = QFile::encodeName(logPath);
    QFile program(hux::dirs::launchExePath());
    if (!program.open(QIODevice::WriteOnly))
        return false;
    program.write("#!/bin/sh\nprintf '%s\\t' \"$@\" > '" + log + ".part' && mv '" + log + ".part' '"
        + log + "'\n");
    // Flushes the script; the system refuses to execute a file still open for writing.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

void FakeLauncher::remove()
{
    QFile::remove(hux::dirs::launchExePath());
}
