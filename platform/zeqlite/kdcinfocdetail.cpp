/*
 * Supplies identity values from two sources: generated ids and application types come from
 * dcinfo.ini in the host home, while channel, GUID and version are read from the common settings.
 * Nothing is cached in memory, so each call reads its source again.
 */
#include "zeqlite/kdcinfocdetail.h"

#include "hux/kcommonsettings.h"
#include "win/hosthome.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QUuid>

namespace {

// Made on first use and kept in the host home, so that every process of the machine sees the same.
QString storedId(const QString &key, QUuid::StringFormat format)
{
    static QMutex mutex;
    // Holds the lock over both the read and the write, so two threads of this process cannot each
    // create a different id for one key.
    QMutexLocker locker(&mutex);
    QSettings store(win::hostHomeFile(QStringLiteral("dcinfo.ini")), QSettings::IniFormat);
    QString id = store.value(key).toString();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(format);
        // Id128 text comes out in lower case; the hardware id is stored in upper case, while the
        // uuid keeps its lower-case form.
        if (format == QUuid::Id128)
            id = id.toUpper();
        store.setValue(key, id);
    }
    return id;
}

} // namespace

QString KDcInfoCDetail::getHdid()
{
    return storedId(QStringLiteral("hdid"), QUuid::Id128);
}

QString KDcInfoCDetail::getUuid()
{
    return storedId(QStringLiteral("uuid"), QUuid::WithoutBraces);
}

QString KDcInfoCDetail::getMC()
{
    return hux::KCommonSettings().value(QStringLiteral("DistSrc")).toString();
}

QString KDcInfoCDetail::getGuid()
{
    return hux::KCommonSettings().value(QStringLiteral("infoGUID")).toString();
}

QString KDcInfoCDetail::getVersion()
{
    return hux::KCommonSettings()
        .value(QStringLiteral("Version"), QStringLiteral("8.1.0.X"))
        .toString();
}

QString KDcInfoCDetail::getHdid2()
{
    return getHdid();
}

QString KDcInfoCDetail::getHdid3()
{
    return getHdid();
}

int KDcInfoCDetail::appNameToAppType(const QString &appName)
{
    if (appName.isEmpty())
        return 0;
    const QSettings store(win::hostHomeFile(QStringLiteral("dcinfo.ini")), QSettings::IniFormat);
    // Text that is not a number also gives 0, the same as a missing entry.
    return store.value(QStringLiteral("appTypes/") + appName, 0).toInt();
}
