/*
 * Reads and writes the login record as one group of an INI file in the host home. Loading takes
 * the known keys into their fields and the group's other direct keys, as text, into the others
 * map; saving clears the group and writes that map and the fields. A field added to the record
 * needs its name in knownKeys and a line in both loadLoginCache and saveLoginCache.
 */
#include "zeqlite/knuboipclogincache.h"

#include "win/hosthome.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// Keys that have a field of their own. Both loading and saving keep them out of the others map, so
// a key has one source.
const char *const knownKeys[] = {
    "userId",
    "sessionId",
    "nickname",
    "avatarPath",
    "accountNumber",
    "cloudRootFolder",
    "secondCloudRootFolder",
    "cloudRootFolders",
    "secondCloudRootFolders",
    "roamingMode",
    "isRoaming",
    "isLogined",
};

bool isKnownKey(const QString &key)
{
    for (const char *known : knownKeys) {
        if (key == QLatin1String(known))
            return true;
    }
    return false;
}

QStringList readList(const QSettings &store, const QString &key)
{
    // An INI list of one element reads back as a plain text.
    const QVariant value = store.value(key);
    if (value.type() == QVariant::StringList)
        return value.toStringList();
    // A missing key gives an empty text and so an empty list, not a list holding one empty text.
    const QString text = value.toString();
    return text.isEmpty() ? QStringList() : QStringList { text };
}

} // namespace

QString loginCacheFile()
{
    return win::hostHomeFile(QStringLiteral("login/logincache.ini"));
}

bool loadLoginCache(KNuboIpcLoginCache &cache)
{
    // Reset first, so that a missing or unreadable file leaves nothing of an earlier user in the
    // caller's record.
    cache = KNuboIpcLoginCache();
    const QString path = loginCacheFile();
    if (!QFileInfo::exists(path))
        return true;
    QSettings store(path, QSettings::IniFormat);
    // QSettings reads the file when it is constructed, so an access or format error shows here,
    // before a value is taken.
    if (store.status() != QSettings::NoError)
        return false;
    store.beginGroup(QStringLiteral("login"));
    cache.userId = store.value(QStringLiteral("userId")).toString();
    cache.sessionId = store.value(QStringLiteral("sessionId")).toString();
    cache.nickname = store.value(QStringLiteral("nickname")).toString();
    cache.avatarPath = store.value(QStringLiteral("avatarPath")).toString();
    cache.accountNumber = store.value(QStringLiteral("accountNumber")).toString();
    cache.cloudRootFolder = store.value(QStringLiteral("cloudRootFolder")).toString();
    cache.secondCloudRootFolder = store.value(QStringLiteral("secondCloudRootFolder")).toString();
    cache.cloudRootFolders = readList(store, QStringLiteral("cloudRootFolders"));
    cache.secondCloudRootFolders = readList(store, QStringLiteral("secondCloudRootFolders"));
    cache.roamingMode = store.value(QStringLiteral("roamingMode")).toString();
    cache.isRoaming = store.value(QStringLiteral("isRoaming"), false).toBool();
    cache.isLogined = store.value(QStringLiteral("isLogined"), false).toBool();
    // childKeys lists only the keys directly in the group, so keys of nested groups do not reach
    // others.
    const QStringList keys = store.childKeys();
    for (const QString &key : keys) {
        if (!isKnownKey(key))
            cache.others.insert(key, store.value(key).toString());
    }
    return true;
}

bool saveLoginCache(const KNuboIpcLoginCache &cache)
{
    QSettings store(loginCacheFile(), QSettings::IniFormat);
    // Removed by its full name before the group is entered; without this, keys that are no longer
    // in the record would stay from an earlier save.
    store.remove(QStringLiteral("login"));
    store.beginGroup(QStringLiteral("login"));
    for (auto it = cache.others.cbegin(); it != cache.others.cend(); ++it) {
        // A known name among the others is skipped, as its field holds the value to write.
        if (!isKnownKey(it.key()))
            store.setValue(it.key(), it.value());
    }
    store.setValue(QStringLiteral("userId"), cache.userId);
    store.setValue(QStringLiteral("sessionId"), cache.sessionId);
    store.setValue(QStringLiteral("nickname"), cache.nickname);
    store.setValue(QStringLiteral("avatarPath"), cache.avatarPath);
    store.setValue(QStringLiteral("accountNumber"), cache.accountNumber);
    store.setValue(QStringLiteral("cloudRootFolder"), cache.cloudRootFolder);
    store.setValue(QStringLiteral("secondCloudRootFolder"), cache.secondCloudRootFolder);
    store.setValue(QStringLiteral("cloudRootFolders"), cache.cloudRootFolders);
    store.setValue(QStringLiteral("secondCloudRootFolders"), cache.secondCloudRootFolders);
    store.setValue(QStringLiteral("roamingMode"), cache.roamingMode);
    store.setValue(QStringLiteral("isRoaming"), cache.isRoaming);
    store.setValue(QStringLiteral("isLogined"), cache.isLogined);
    store.endGroup();
    // sync writes the file now and updates the status; without it the result below could not tell
    // of a failed write.
    store.sync();
    return store.status() == QSettings::NoError;
}

// Nothing is converted here: a flag can come back as the text "true", so the caller turns the
// value into the type it needs.
QVariant loginCacheValue(const QString &key)
{
    const QString path = loginCacheFile();
    if (!QFileInfo::exists(path))
        return QVariant();
    QSettings store(path, QSettings::IniFormat);
    store.beginGroup(QStringLiteral("login"));
    return store.value(key);
}
