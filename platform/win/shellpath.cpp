/*
 * Decides whether a path leads to another machine by three tests in turn: two leading separators,
 * the configured mounted folders, then the file system type from statfs. The first hit ends the
 * search, so a UNC path needs neither the settings file nor the disk.
 */
#include "win/shellpath.h"

#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstring>
#include <sys/vfs.h>

namespace {

// The f_type values of statfs for file systems that reach another machine.
const long networkFileSystemTypes[] = {
    0x6969, // NFS
    0x517B, // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x5346414F, // AFS
    0x73757245, // CODA
    0x564C, // NCP
    0x01021997, // 9P
};

QString textOf(LPCWSTR path)
{
    return path ? QString::fromUtf16(path) : QString();
}

QString withSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool onNetworkFileSystem(const QString &path)
{
    // The nearest existing folder decides, so a file about to be made is tested too.
    QFileInfo info(path);
    // Climbs one parent at a time: for /mnt/share/new/a.txt with only /mnt/share present, it stops
    // at /mnt/share. The last condition ends the loop where a path is its own parent, as "." is.
    while (!info.exists() && !info.isRoot() && !info.filePath().isEmpty()
        && info.filePath() != info.path())
        info.setFile(info.path());
    struct statfs stats;
    std::memset(&stats, 0, sizeof stats);
    // A path that statfs cannot examine counts as local.
    if (::statfs(QFile::encodeName(info.absoluteFilePath()).constData(), &stats) != 0)
        return false;
    for (const long type : networkFileSystemTypes) {
        if (static_cast<unsigned long>(stats.f_type) == static_cast<unsigned long>(type))
            return true;
    }
    return false;
}

bool belowMountedFolder(const QString &path)
{
    const QSettings settings(
        win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    const QString slashed = withSlashes(path);
    const QStringList folders
        = settings.value(QStringLiteral("network/mountedFolders")).toStringList();
    for (const QString &folder : folders) {
        QString root = withSlashes(folder);
        if (root.isEmpty())
            continue;
        // The closing slash keeps the match on a folder boundary: root Z:/docs matches
        // Z:/docs/a.txt, but neither Z:/docs2/a.txt nor Z:/docs itself.
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if (slashed.startsWith(root, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

BOOL PathIsUNCW(LPCWSTR path)
{
    const QString text = withSlashes(textOf(path));
    return text.startsWith(QLatin1String("//")) ? TRUE : FALSE;
}

BOOL PathIsNetworkPathW(LPCWSTR path)
{
    if (PathIsUNCW(path))
        return TRUE;
    const QString text = textOf(path);
    if (text.isEmpty())
        return FALSE;
    return belowMountedFolder(text) || onNetworkFileSystem(text) ? TRUE : FALSE;
}

namespace win {

ShellPathTestFunction findShellPathTest(const char *functionName)
{
    if (!functionName)
        return nullptr;
    if (std::strcmp(functionName, "PathIsUNCW") == 0)
        return &PathIsUNCW;
    if (std::strcmp(functionName, "PathIsNetworkPathW") == 0)
        return &PathIsNetworkPathW;
    return nullptr;
}

} // namespace win
