#include "hux/huxdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace hux {
namespace dirs {

QString launchExePath()
{
    // The stand-in host program is the suite's launcher and lives beside the running program.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("marlo-host"));
}

QString frameworks(const QString &name)
{
    // The host's libraries are the folder that holds this runtime library.
    Dl_info info = {};
    QString folder;
    if (dladdr(reinterpret_cast<void *>(&frameworks), &info) != 0 && info.dli_fname)
        folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    else
        folder = QCoreApplication::applicationDirPath();
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

QString resources(const QString &name, const void *addressInModule)
{
    // Add-ons are installed beside the host's libraries, their mui/ folder with them.
    Q_UNUSED(name);
    Q_UNUSED(addressInModule);
    return frameworks();
}

} // namespace dirs
} // namespace hux
