/*
 * Answers share-folder requests by changing the model in memory and filling a reply and a one-line
 * note. Requests come in through answerGeneric, which picks a handler by method name, or through
 * createFile for a local upload. A share folder is a pair: a group, and a folder item that carries
 * the group's id and is listed in shareFolderIds. The pair has to exist before a copy or an
 * upload, since both find their target through it, both ask limitWord first and both store through
 * addFile.
 */
#include "nubosimsharefolders.h"

#include "nubosimmodel.h"
#include "nubosimtext.h"

#include <QFileInfo>

#include <map>
#include <string>

namespace nubosimfolders {
namespace {

using nubosimtext::text;
using nubosimtext::utf8;

// A missing key and an empty value both come back as an empty string, so the handlers treat them
// alike.
QString valueOf(const std::map<std::string, std::string> &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() ? QString() : text(it->second);
}

// The share folder whose link group is given: the folder item itself.
NuboSimModel::File *shareFolder(NuboSimModel *model, const QString &linkGroupId)
{
    // Files inside the folder carry the same group id, as addFile copies it, so only the id list
    // tells the folder from its children. The result points into model->files and holds only until
    // that list grows.
    for (NuboSimModel::File &file : model->files) {
        if (file.groupId == linkGroupId && model->shareFolderIds.contains(file.fileId))
            return &file;
    }
    return nullptr;
}

// The word the cloud answers when the drive refuses a new file of that size; empty when it fits.
QString limitWord(const NuboSimModel *model, qint64 size)
{
    // A full disk is tested first, so it refuses even a file of size 0.
    if (model->diskFull)
        return QStringLiteral("SpaceFull");
    // A limit of 0 or less means no limit. The limit itself still fits: with 100, a size of 100
    // passes and 101 is refused.
    if (model->fileSizeLimit > 0 && size > model->fileSizeLimit)
        return QStringLiteral("fileSizeLimit");
    return QString();
}

// Reads all it needs from the folder before the append. The returned reference points into
// model->files, so use it before anything else is appended.
NuboSimModel::File &addFile(NuboSimModel *model, const NuboSimModel::File &folder,
    const QString &name, const QString &localPath, qint64 size)
{
    NuboSimModel::File file;
    file.fileId = model->newFileId();
    file.groupId = folder.groupId;
    file.parentId = folder.fileId;
    file.name = name;
    file.localPath = localPath;
    file.size = size;
    // Both paths extend the folder's own: "Shared\Plans" and "a.txt" give "Shared\Plans\a.txt",
    // and the id path grows by the new file id in the same way.
    file.cloudPath = folder.cloudPath + QLatin1Char('\\') + name;
    file.cloudIdPath = folder.cloudIdPath + QLatin1Char('\\') + file.fileId;
    model->files.append(file);
    return model->files.last();
}

void createLinkFolder(NuboSimModel *model, const std::map<std::string, std::string> &args,
    NuboIpcResult *result, QString *note)
{
    const QString name = valueOf(args, "name");
    const QString parentId = valueOf(args, "parentId");
    // A refusal here is told by "result" and "msg" in the map, while copyFile sets the reply's
    // code and "resultStr".
    auto fail = [result, note](const char *word) {
        result->result["result"] = "fail";
        result->result["msg"] = word;
        *note = QString::fromLatin1(word);
    };
    // Trimming serves this test only; the name is stored with its blanks.
    if (name.trimmed().isEmpty())
        return fail("nameEmpty");
    // Names must be unique among all share folders, whatever their parent, and upper and lower
    // case differ. An id without a file is skipped.
    for (const QString &id : model->shareFolderIds) {
        const NuboSimModel::File *existing = model->fileById(id);
        if (existing && existing->name == name)
            return fail("fileNameConflict");
    }
    // The folder lives in the parent's group (the user's own space for the root).
    QString groupId;
    if (const NuboSimModel::File *parent = model->fileById(parentId))
        groupId = parent->groupId;
    // Reached with an empty id when the parent is unknown or has no group: the first private group
    // is taken, and the isEmpty test keeps later ones from replacing it.
    for (const NuboSimModel::Group &g : model->groups) {
        if (groupId.isEmpty() && g.status == QLatin1String("private"))
            groupId = g.id;
    }
    NuboSimModel::Group linkGroup;
    linkGroup.id = model->newId(QStringLiteral("lg"));
    linkGroup.name = name;
    linkGroup.status = QStringLiteral("normal");
    NuboSimModel::Member creator;
    creator.id = model->user.id;
    creator.name = model->user.name;
    creator.role = QStringLiteral("creator");
    linkGroup.members.append(creator);
    model->groups.append(linkGroup);

    NuboSimModel::File folder;
    folder.fileId = model->newId(QStringLiteral("d"));
    // The item itself carries the link group's id, which shareFolder searches for; the parent's
    // group goes out only in the reply and the note.
    folder.groupId = linkGroup.id;
    folder.parentId = parentId.isEmpty() ? QStringLiteral("0") : parentId;
    folder.name = name;
    folder.cloudPath = QStringLiteral("Shared\\") + name;
    folder.cloudIdPath = linkGroup.id + QLatin1Char('\\') + folder.fileId;
    model->files.append(folder);
    // Without this entry shareFolder would not find the folder, and the note below would have no
    // contents to show.
    model->shareFolderIds.append(folder.fileId);

    result->result["result"] = "ok";
    result->result["folderid"] = utf8(folder.fileId);
    result->result["groupid"] = utf8(groupId);
    result->result["linkgroupid"] = utf8(linkGroup.id);
    result->result["name"] = utf8(name);
    *note
        = QStringLiteral("share folder %1 in %2").arg(folderContents(model, linkGroup.id), groupId);
}

// Adds a record only; no file on disk is read or written. The checks run in the order operation,
// source, target, size, and the first that fails gives the answer.
void copyFile(NuboSimModel *model, const std::map<std::string, std::string> &args,
    NuboIpcResult *result, QString *note)
{
    auto fail = [result, note](const QString &word) {
        result->code = 1;
        result->result["resultStr"] = utf8(word);
        *note = word;
    };
    if (valueOf(args, "operation") != QLatin1String("0"))
        return fail(QStringLiteral("unknownOperation"));
    const NuboSimModel::File *source = model->fileById(valueOf(args, "sourceFileId"));
    // The source must also lie in the group the request names; a right id with a wrong group
    // counts as missing.
    if (!source || source->groupId != valueOf(args, "sourceGroupId"))
        return fail(QStringLiteral("fileNotExists"));
    const QString targetGroupId = valueOf(args, "targetGroupId");
    const NuboSimModel::File *folder = shareFolder(model, targetGroupId);
    if (!folder)
        return fail(QStringLiteral("targetNotExists"));
    const QString word = limitWord(model, source->size);
    if (!word.isEmpty())
        return fail(word);
    // Copies, because the append in addFile may move the list's elements and leave both pointers
    // dangling.
    const NuboSimModel::File copied = *source;
    const NuboSimModel::File folderCopy = *folder;
    const NuboSimModel::File &added
        = addFile(model, folderCopy, valueOf(args, "fileName"), QString(), copied.size);
    result->result["result"] = "ok";
    result->result["fileId"] = utf8(added.fileId);
    *note = folderContents(model, targetGroupId);
}

} // namespace

QString folderContents(NuboSimModel *model, const QString &linkGroupId)
{
    const NuboSimModel::File *folder = shareFolder(model, linkGroupId);
    if (!folder)
        return QString();
    QStringList children;
    // Direct children only; files deeper down have another parent id.
    for (const NuboSimModel::File &file : model->files) {
        if (file.parentId == folder->fileId && file.groupId == linkGroupId)
            children << file.name;
    }
    // One arg call fills all three places in a single pass, so a "%1" inside a file name stays as
    // it is. An empty folder gives "Plans (d5): ".
    return QStringLiteral("%1 (%2): %3")
        .arg(folder->name, folder->fileId, children.join(QStringLiteral(", ")));
}

bool answerGeneric(
    NuboSimModel *model, const orvix::nubo::NuboIpcArg &arg, NuboIpcResult *result, QString *note)
{
    // The return value says that the method is known, not that it succeeded: a refused copy still
    // returns true.
    const QString method = text(arg.method);
    if (method == QLatin1String("createLinkFolder")) {
        createLinkFolder(model, arg.argMap, result, note);
    } else if (method == QLatin1String("operationFile")) {
        copyFile(model, arg.argMap, result, note);
    } else if (method == QLatin1String("refreshFileListPanel")
        || method == QLatin1String("openNewShareFolder")
        || method == QLatin1String("notifyShowLimitBubble")
        || method == QLatin1String("showHasBeenSentToShareFolderDlg")) {
        // Notices and panels of the cloud process: only written down.
        QStringList entries;
        // The map is sorted, so the note lists its entries by key, as in "a=1;b=2". The reply is
        // left untouched.
        for (const auto &entry : arg.argMap)
            entries << text(entry.first) + QLatin1Char('=') + text(entry.second);
        *note = entries.join(QLatin1Char(';'));
    } else {
        return false;
    }
    return true;
}

CreateFileResult createFile(
    NuboSimModel *model, const orvix::nubo::CreateFileArg &arg, QString *note)
{
    CreateFileResult result;
    const QString groupId = text(arg.groupId);
    const QString localPath = text(arg.source);
    const NuboSimModel::File *folder = shareFolder(model, groupId);
    // QFileInfo keeps the size it has read, so the size checked against the limit is also the one
    // stored.
    const QFileInfo local(localPath);
    QString word;
    if (!folder)
        word = QStringLiteral("targetNotExists");
    else if (localPath.isEmpty() || !local.isFile())
        word = QStringLiteral("fileNotExists");
    else
        word = limitWord(model, local.size());
    // An empty word means that every check passed.
    if (!word.isEmpty()) {
        result.code = 1;
        result.msg = utf8(word);
        *note = word;
        return result;
    }
    // Copied for the same reason as in copyFile: the append may move the folder item.
    const NuboSimModel::File folderCopy = *folder;
    const NuboSimModel::File &added
        = addFile(model, folderCopy, text(arg.fileName), localPath, local.size());
    result.fileId = utf8(added.fileId);
    *note = folderContents(model, groupId);
    return result;
}

} // namespace nubosimfolders
