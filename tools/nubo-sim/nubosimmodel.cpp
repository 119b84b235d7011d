/*
 * Fills the in-memory state from one JSON document and then serves lookups and new ids from it.
 * load comes first and is meant for a fresh model, since it appends to the lists without clearing
 * them. The lookups are linear searches that return the first match, or null when there is none.
 * Their pointers reach into the lists, so callers change entries in place and must drop a pointer
 * once its list grows or shrinks.
 */
#include "nubosimmodel.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A missing key, or one that is not a string, becomes an empty text; no entry is rejected.
NuboSimModel::Member memberFrom(const QJsonObject &object)
{
    NuboSimModel::Member member;
    member.id = object.value(QStringLiteral("id")).toString();
    member.name = object.value(QStringLiteral("name")).toString();
    member.avatar = object.value(QStringLiteral("avatar")).toString();
    member.role = object.value(QStringLiteral("role")).toString();
    member.permission = object.value(QStringLiteral("permission")).toString();
    return member;
}

// A value that is missing or not an array gives an empty list.
QList<NuboSimModel::Member> membersFrom(const QJsonValue &value)
{
    QList<NuboSimModel::Member> members;
    for (const QJsonValue &entry : value.toArray())
        members.append(memberFrom(entry.toObject()));
    return members;
}

} // namespace

// Fails only when the text is not a JSON object, and then before any field has been changed. Below
// the top level nothing is reported: missing or mistyped values take their defaults.
bool NuboSimModel::load(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // This covers broken JSON and also valid JSON of another kind. For "[]" the parser reports no
    // error, so a text of our own is needed.
    if (!document.isObject()) {
        *error = parseError.error == QJsonParseError::NoError ? QStringLiteral("not an object")
                                                              : parseError.errorString();
        return false;
    }
    const QJsonObject root = document.object();
    const QJsonObject u = root.value(QStringLiteral("user")).toObject();
    user.id = u.value(QStringLiteral("id")).toString();
    user.name = u.value(QStringLiteral("name")).toString();
    user.avatar = u.value(QStringLiteral("avatar")).toString();
    // A missing flag reads as false, so the user is logged out and unverified unless the document
    // says otherwise.
    user.loggedIn = u.value(QStringLiteral("loggedIn")).toBool();
    user.verified = u.value(QStringLiteral("verified")).toBool();
    version = root.value(QStringLiteral("nuboVersion")).toString(QStringLiteral("1.0.0"));
    devices = root.value(QStringLiteral("devices")).toArray();

    for (const QJsonValue &entry : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = entry.toObject();
        File file;
        file.fileId = o.value(QStringLiteral("fileId")).toString();
        file.groupId = o.value(QStringLiteral("groupId")).toString();
        file.parentId = o.value(QStringLiteral("parentId")).toString();
        file.name = o.value(QStringLiteral("name")).toString();
        file.localPath = o.value(QStringLiteral("localPath")).toString();
        file.cloudPath = o.value(QStringLiteral("cloudPath")).toString();
        file.cloudIdPath = o.value(QStringLiteral("cloudIdPath")).toString();
        // JSON numbers are read as doubles, which are exact for whole numbers up to 2^53. toInt
        // would not do here, as it gives 0 for values outside the int range.
        file.size = qint64(o.value(QStringLiteral("size")).toDouble());
        file.mtime = qint64(o.value(QStringLiteral("mtime")).toDouble());
        file.shareRefusal = o.value(QStringLiteral("shareRefusal")).toInt();
        files.append(file);
    }
    for (const QJsonValue &entry : root.value(QStringLiteral("links")).toArray()) {
        const QJsonObject o = entry.toObject();
        Link link;
        link.fileId = o.value(QStringLiteral("fileId")).toString();
        link.sid = o.value(QStringLiteral("sid")).toString();
        // Range, permission and status default to the values makeLink gives a new link. The period
        // does not: left out here it is 0, which getLightLink reports as no expiry.
        link.range = o.value(QStringLiteral("range")).toString(QStringLiteral("company"));
        link.permission = o.value(QStringLiteral("permission")).toString(QStringLiteral("read"));
        link.status = o.value(QStringLiteral("status")).toString(QStringLiteral("open"));
        link.period = qint64(o.value(QStringLiteral("period")).toDouble());
        link.createTime = qint64(o.value(QStringLiteral("createTime")).toDouble());
        link.checkCode = o.value(QStringLiteral("checkCode")).toString();
        // The document has no separate switch: a code that is present is also turned on. Later the
        // two can differ, when the check is switched off but the code is kept.
        link.checkCodeOn = !link.checkCode.isEmpty();
        link.creatorId = o.value(QStringLiteral("creatorId")).toString();
        link.members = membersFrom(o.value(QStringLiteral("members")));
        links.append(link);
    }
    for (const QJsonValue &entry : root.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject o = entry.toObject();
        Group g;
        g.id = o.value(QStringLiteral("id")).toString();
        g.name = o.value(QStringLiteral("name")).toString();
        // Two status values have a meaning in the code: "private" marks the group that
        // authHttpResponse looks for, and "dissolved" hides a group from groupOfFolder.
        g.status = o.value(QStringLiteral("status")).toString(QStringLiteral("normal"));
        g.members = membersFrom(o.value(QStringLiteral("members")));
        groups.append(g);
    }
    for (const QJsonValue &entry : root.value(QStringLiteral("contacts")).toArray()) {
        const QJsonObject o = entry.toObject();
        Contact c;
        c.id = o.value(QStringLiteral("id")).toString();
        c.name = o.value(QStringLiteral("name")).toString();
        c.avatar = o.value(QStringLiteral("avatar")).toString();
        c.email = o.value(QStringLiteral("email")).toString();
        c.account = o.value(QStringLiteral("account")).toString();
        c.corpId = o.value(QStringLiteral("corpId")).toString();
        c.status = o.value(QStringLiteral("status")).toString(QStringLiteral("normal"));
        // Has to be a JSON number; a phone number written as text is read as 0.
        c.phone = qint64(o.value(QStringLiteral("phone")).toDouble());
        contacts.append(c);
    }
    // The entries are plain id strings, not objects as in the lists above.
    for (const QJsonValue &entry : root.value(QStringLiteral("shareFolders")).toArray())
        shareFolderIds.append(entry.toString());
    // Without a limits object the numbers are all 0 and the disk is not full.
    const QJsonObject limits = root.value(QStringLiteral("limits")).toObject();
    diskFull = limits.value(QStringLiteral("diskFull")).toBool();
    fileSizeLimit = qint64(limits.value(QStringLiteral("fileSizeLimit")).toDouble());
    linkLimit = limits.value(QStringLiteral("linkLimit")).toInt();
    groupNumLimit = limits.value(QStringLiteral("groupNumLimit")).toInt();
    return true;
}

NuboSimModel::File *NuboSimModel::fileById(const QString &fileId)
{
    for (File &file : files) {
        if (file.fileId == fileId)
            return &file;
    }
    return nullptr;
}

NuboSimModel::File *NuboSimModel::fileByPath(const QString &localPath)
{
    for (File &file : files) {
        // Files without a local path are passed over, so an empty argument does not match them.
        // The comparison is exact, including case.
        if (!file.localPath.isEmpty() && file.localPath == localPath)
            return &file;
    }
    return nullptr;
}

// If a file has several links, the first in the list is the one used; cancelFileShare is what
// removes them all.
NuboSimModel::Link *NuboSimModel::linkByFile(const QString &fileId)
{
    for (Link &link : links) {
        if (link.fileId == fileId)
            return &link;
    }
    return nullptr;
}

NuboSimModel::Link *NuboSimModel::linkBySid(const QString &sid)
{
    for (Link &link : links) {
        if (link.sid == sid)
            return &link;
    }
    return nullptr;
}

NuboSimModel::Group *NuboSimModel::group(const QString &groupId)
{
    for (Group &g : groups) {
        if (g.id == groupId)
            return &g;
    }
    return nullptr;
}

NuboSimModel::Group *NuboSimModel::groupOfFolder(const QString &folderId)
{
    for (Group &g : groups) {
        // Groups without a folder are passed over, so an empty id finds nothing. A dissolved group
        // may still carry its folder id but no longer counts, so a newer group for the same folder
        // can be found behind it.
        if (!g.folderId.isEmpty() && g.folderId == folderId
            && g.status != QLatin1String("dissolved"))
            return &g;
    }
    return nullptr;
}

const NuboSimModel::Contact *NuboSimModel::contact(const QString &id) const
{
    for (const Contact &c : contacts) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

// Looks at the current user, then the contacts, then the members of each group, and the first
// match decides. An unknown person is shown by the id, so a caller can use the result without
// checking for a miss.
QString NuboSimModel::personName(const QString &id) const
{
    if (id == user.id)
        return user.name;
    if (const Contact *c = contact(id))
        return c->name;
    for (const Group &g : groups) {
        for (const Member &member : g.members) {
            if (member.id == id)
                return member.name;
        }
    }
    return id;
}

// Adds a link without looking for an existing one, so callers try linkByFile first. The creator
// stays unset here; NuboSimLinks fills it in afterwards.
NuboSimModel::Link &NuboSimModel::makeLink(const QString &fileId)
{
    Link link;
    link.fileId = fileId;
    link.sid = newId(QStringLiteral("s"));
    link.range = QStringLiteral("company");
    link.permission = QStringLiteral("read");
    link.status = QStringLiteral("open");
    // Seconds, as in createTime: 7 * 24 * 3600, so a new link lasts seven days.
    link.period = 604800;
    link.createTime = QDateTime::currentSecsSinceEpoch();
    links.append(link);
    // append stored a copy, so the reference must be to the list's element; changes to the local
    // link would be lost.
    return links.last();
}

// File ids are bare numbers with a counter of their own, so making other ids does not move them.
// The counter holds the last number given out.
QString NuboSimModel::newFileId()
{
    return QString::number(++fileCounter);
}

// All prefixes share one counter, so a number is not repeated between kinds: with the counter at
// 4, "s" gives "ssim5" and a following "c" gives "csim6".
QString NuboSimModel::newId(const QString &prefix)
{
    return QStringLiteral("%1sim%2").arg(prefix).arg(++counter);
}
