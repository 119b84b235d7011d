#include "win/diskspace.h"

#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/statvfs.h>

namespace {

QString localDirectory(const QString &directory)
{
    if (directory.size() == 2 && directory.at(1) == QLatin1Char(':')) {
        // Drives do not exist here: a test may give a drive its own folder, every other drive is
        // "/".
        const QString folder = win::hostHomeDir() + QStringLiteral("/drives/") + directory.at(0);
        return QDir(folder).exists() ? folder : QStringLiteral("/");
    }
    return directory;
}

} // namespace

BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, uint64_t *freeBytesAvailableToCaller,
    uint64_t *totalNumberOfBytes, uint64_t *totalNumberOfFreeBytes)
{
    if (!directoryName)
        return FALSE;
    const QString directory = localDirectory(QString::fromUtf16(directoryName));
    struct statvfs info;
    if (directory.isEmpty() || ::statvfs(QFile::encodeName(directory).constData(), &info) != 0)
        return FALSE;
    const uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    uint64_t available = uint64_t(info.f_bavail) * unit;
    uint64_t free = uint64_t(info.f_bfree) * unit;
    // A test drive may say how much room it has in its "free-bytes" file.
    QFile stated(directory + QStringLiteral("/free-bytes"));
    if (stated.open(QIODevice::ReadOnly)) {
        bool number = false;
        const qulonglong bytes = stated.readAll().trimmed().toULongLong(&number);
        if (number)
            available = free = bytes;
    }
    if (freeBytesAvailableToCaller)
        *freeBytesAvailableToCaller = available;
    if (totalNumberOfBytes)
        *totalNumberOfBytes = uint64_t(info.f_blocks) * unit;
    if (totalNumberOfFreeBytes)
        *totalNumberOfFreeBytes = free;
    return TRUE;
}
