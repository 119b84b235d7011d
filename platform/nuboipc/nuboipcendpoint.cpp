#include "nuboipc/nuboipcendpoint.h"

#include "win/hosthome.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStringList>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace nuboipc {
namespace {

// What tells one version of the settings file from the next: a store saved anew is another
// inode, and an edit in place changes the size or the modification time.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};

    static FileStamp of(const QByteArray &path)
    {
        FileStamp stamp;
        struct stat status = {};
        if (::stat(path.constData(), &status) != 0)
            return stamp;
        stamp.exists = true;
        stamp.device = status.st_dev;
        stamp.inode = status.st_ino;
        stamp.size = status.st_size;
        stamp.modified = status.st_mtim;
        stamp.changed = status.st_ctim;
        return stamp;
    }

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode
            && size == other.size && modified.tv_sec == other.modified.tv_sec
            && modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec
            && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// Tells whether anything in a folder may have changed since the last look without a path
// look-up: a watch on the folder, read without waiting. The kernel queues a change before the
// call that made it returns, so the next look sees it.
class FolderWatch
{
public:
    FolderWatch() = default;
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;
    ~FolderWatch()
    {
        if (fd >= 0)
            ::close(fd);
    }

    void watch(const QByteArray &folder)
    {
        if (fd < 0)
            fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            return;
        if (watched >= 0)
            ::inotify_rm_watch(fd, watched);
        watchedFolder = folder;
        watched = ::inotify_add_watch(fd, folder.constData(),
            IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM
                | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        drained();
    }

    // True when something happened in the folder since the last look, or when it cannot be
    // told (no watch: a folder made only later, or one removed meanwhile, is watched again).
    bool changed()
    {
        if (fd < 0)
            return true;
        if (watched < 0) {
            watch(watchedFolder);
            return true;
        }
        return !drained();
    }

private:
    // Reads every queued change; true when there was none.
    bool drained()
    {
        bool none = true;
        alignas(inotify_event) char events[4096];
        while (true) {
            const ssize_t got = ::read(fd, events, sizeof(events));
            if (got <= 0)
                break;
            none = false;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                // A folder moved away keeps its watch; the path is watched again instead.
                if ((event->mask & IN_MOVE_SELF) && watched >= 0) {
                    ::inotify_rm_watch(fd, watched);
                    watched = -1;
                }
                if (event->mask & IN_IGNORED)
                    watched = -1;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return none;
    }

    int fd = -1;
    int watched = -1;
    QByteArray watchedFolder;
};

// The host configuration store, the host home's "hostconfig.ini", parsed again only when the
// file (or the host home) changed: every call reads it, and unless the host home's folder
// changed, a read of the folder's watch is all that costs.
HostSettings hostConfig()
{
    static QMutex mutex;
    static QString lastHome;
    static QString lastPath;
    static QByteArray lastEncodedPath;
    static FileStamp lastStamp;
    static HostSettings lastConfig;
    static FolderWatch homeWatch;
    const QString home = win::hostHomePath();
    QMutexLocker lock(&mutex);
    if (home != lastHome || lastPath.isEmpty()) {
        lastHome = home;
        lastPath = home + QStringLiteral("/hostconfig.ini");
        lastEncodedPath = QFile::encodeName(lastPath);
        lastStamp = FileStamp();
        lastStamp.size = -1;
        // Watched before the file is looked at, so that no change falls between the two.
        homeWatch.watch(QFile::encodeName(home));
    } else if (!homeWatch.changed()) {
        return lastConfig;
    }
    const FileStamp stamp = FileStamp::of(lastEncodedPath);
    if (stamp == lastStamp)
        return lastConfig;
    const QString path = lastPath;
    HostSettings config;
    if (stamp.exists) {
        const QSettings settings(path, QSettings::IniFormat);
        config.absent = settings.value(QStringLiteral("nuboipc/absent"), false).toBool();
        bool ok = false;
        const int timeout
            = settings.value(QStringLiteral("nuboipc/callTimeoutMs"), defaultCallTimeoutMs)
                  .toInt(&ok);
        // A time-out that is off, negative or unreadable would let a call wait for ever.
        if (ok && timeout > 0)
            config.callTimeoutMs = timeout;
    }
    lastStamp = stamp;
    lastConfig = config;
    return config;
}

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
    return hostConfig().callTimeoutMs;
}

HostSettings hostSettings()
{
    HostSettings settings = hostConfig();
    if (qgetenv("MARLO_NUBOIPC_ABSENT") == "1")
        settings.absent = true;
    return settings;
}

bool waitsOnCloudWindow(const QString &remoteMethod)
{
    static const QStringList methods { QStringLiteral("cmdNotify"),
        QStringLiteral("showSaveToCloudDlg"), QStringLiteral("showUpgradeVip") };
    return methods.contains(remoteMethod);
}

} // namespace nuboipc
