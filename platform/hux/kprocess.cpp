#include "hux/kprocess.h"

#include "hux/huxdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

namespace {

QMutex startsLock;
QList<hux::ksafe::KProcess::Start> starts;

bool isInFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    return QFileInfo(path).absolutePath() == QDir(folder).absolutePath();
}

} // namespace

namespace hux {
namespace ksafe {

bool KProcess::StartDetach(
    const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    {
        QMutexLocker locker(&startsLock);
        starts.append(Start { program, arguments, workingDirectory });
    }
    const QFileInfo file(program);
    const bool ours = isInFolder(program, QCoreApplication::applicationDirPath())
        || isInFolder(program, hux::dirs::frameworks());
    if (!ours || !file.isFile() || !file.isExecutable())
        return false;
    return QProcess::startDetached(program, arguments, workingDirectory);
}

QList<KProcess::Start> KProcess::startsForTest()
{
    QMutexLocker locker(&startsLock);
    return starts;
}

void KProcess::clearStartsForTest()
{
    QMutexLocker locker(&startsLock);
    starts.clear();
}

} // namespace ksafe
} // namespace hux
