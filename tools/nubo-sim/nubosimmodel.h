#pragma once

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The cloud as the stand-in process knows it: a user, files, links, groups and share folders,
// seeded from a JSON file and changed by the requests.
class NuboSimModel
{
public:
    struct User
    {
        QString id, name, avatar;
        bool loggedIn = false;
        // The identity the cloud asks for before sharing has been verified.
        bool verified = false;
    };
    struct File
    {
        QString fileId, groupId, parentId, name, localPath, cloudPath, cloudIdPath;
        qint64 size = 0;
        qint64 mtime = 0;
        // Why the folder may not become a share folder (the cloud's reason number); 0 when it
        // may ("shareRefusal" in the seed).
        int shareRefusal = 0;
    };
    struct Member
    {
        QString id, name, avatar, role, permission;
    };
    struct Link
    {
        QString fileId, sid, range, permission, status, checkCode;
        // Empty for the current user.
        QString creatorId;
        qint64 period = 0;
        qint64 createTime = 0;
        bool checkCodeOn = false;
        QList<Member> members;
    };
    struct Group
    {
        QString id, name, status;
        // The folder that became this share folder; empty for other groups.
        QString folderId;
        QList<Member> members;
    };
    // Someone in the user directory ("contacts" in the seed).
    struct Contact
    {
        QString id, name, avatar, email, account, corpId, status;
        qint64 phone = 0;
    };

    // Reads the seed; false with the reason when it is not a JSON object.
    bool load(const QByteArray &json, QString *error);

    User user;
    QString version;
    QList<File> files;
    // The user's other devices on the device bus, as the device list answers them.
    QJsonArray devices;
    QList<Link> links;
    QList<Group> groups;
    // People the user can share with and find by mail address or phone number.
    QList<Contact> contacts;
    QStringList shareFolderIds;
    QStringList commands;
    // Seeded limits of the drive ("limits": {"diskFull": bool, "fileSizeLimit": bytes}).
    bool diskFull = false;
    qint64 fileSizeLimit = 0;
    // The most links the user may have ("limits": {"linkLimit": n}); 0 for no limit.
    int linkLimit = 0;
    // The most share folders the user may own ("limits": {"groupNumLimit": n}); 0 for no limit.
    int groupNumLimit = 0;

    File *fileById(const QString &fileId);
    File *fileByPath(const QString &localPath);
    Link *linkByFile(const QString &fileId);
    Link *linkBySid(const QString &sid);
    Group *group(const QString &groupId);
    // The share group that holds the folder; null while the folder is not shared (an ended
    // share included).
    Group *groupOfFolder(const QString &folderId);
    const Contact *contact(const QString &id) const;
    // The display name of a contact or group member; the id itself for someone unknown.
    QString personName(const QString &id) const;
    // A new link of the file with a fresh sid, open to the company for reading.
    Link &makeLink(const QString &fileId);
    QString newId(const QString &prefix);
    // A cloud file or share group id as the cloud gives them: a decimal number.
    QString newFileId();

private:
    int counter = 0;
    qint64 fileCounter = 300000;
};
