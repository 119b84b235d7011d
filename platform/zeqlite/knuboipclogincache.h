#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The host's record of the logged-in user, as the cloud-document process leaves it in the host
// home ("login/logincache.ini", group "login", keys named after the fields).
struct KNuboIpcLoginCache
{
    QString userId;
    QString sessionId;
    QString nickname;
    QString avatarPath;
    QString accountNumber;
    QString cloudRootFolder;
    QString secondCloudRootFolder;
    QStringList cloudRootFolders;
    QStringList secondCloudRootFolders;
    QString roamingMode;
    bool isRoaming = false;
    bool isLogined = false;
    // Every other key of the record, by its key name.
    QMap<QString, QString> others;
};

QString loginCacheFile();

// Fills the record from the login file; a missing file gives the default (logged-out) record.
// False when the file exists but cannot be read.
bool loadLoginCache(KNuboIpcLoginCache &cache);

// Writes the whole record to the login file.
bool saveLoginCache(const KNuboIpcLoginCache &cache);

// One key of the login file, as stored; an invalid value when absent.
QVariant loginCacheValue(const QString &key);
