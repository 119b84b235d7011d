#include "nuboipc/nuboipcendpoint.h"

#include "win/hosthome.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace nuboipc {
namespace {

const int defaultCallTimeoutMs = 10000;

} // namespace

QString serverName()
{
    const QString home = QDir(win::hostHomeDir()).absolutePath();
    const QString path = QDir(home).filePath(QStringLiteral("nubo-ipc.sock"));
    // sockaddr_un holds 108 bytes.
    if (path.toLocal8Bit().size() < 100 && QDir().mkpath(home))
        return path;
    const QByteArray hash
        = QCryptographicHash::hash(home.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("marlo-nubo-%1-%2").arg(uint(getuid())).arg(QString::fromLatin1(hash));
}

bool peerIsSameUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return false;
    struct ucred credentials = {};
    socklen_t size = sizeof(credentials);
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

QString nuboProgramPath()
{
    const QString name = QStringLiteral("nubo-sim");
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    const QString binDir = qEnvironmentVariable("MARLO_BIN_DIR");
    if (!binDir.isEmpty()) {
        const QString inBin = QDir(binDir).filePath(name);
        if (QFileInfo(inBin).isExecutable())
            return inBin;
    }
    return QString();
}

int callTimeoutMs()
{
    const QSettings settings(
        win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    bool ok = false;
    const int value
        = settings.value(QStringLiteral("nuboipc/callTimeoutMs"), defaultCallTimeoutMs).toInt(&ok);
    // A time-out that is off, negative or unreadable would let a call wait for ever.
    return ok && value > 0 ? value : defaultCallTimeoutMs;
}

bool waitsOnCloudWindow(const QString &remoteMethod)
{
    static const QStringList methods { QStringLiteral("cmdNotify"),
        QStringLiteral("showSaveToCloudDlg"), QStringLiteral("showUpgradeVip") };
    return methods.contains(remoteMethod);
}

} // namespace nuboipc
