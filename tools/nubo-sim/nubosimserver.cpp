/*
 * Answers requests of local hosts from one shared model and tells them of changes by events.
 * listen() has to run first; each accepted connection passes its frames through onFrame() to
 * handleRequest(), which picks an answer function by the form of the request and writes the reply.
 * Logins, transfers and share-file events go out through broadcast() to the clients and to the
 * push server if one is set. Log lines of requests wait in a process-wide list, which each
 * writeLog() call empties before it adds its own line.
 */
#include "nubosimserver.h"
#include <QHostInfo>
#include "zeqlite/kdcinfocdetail.h"
#include "nubosimidentity.h"
#include "nubosimlistener.h"
#include "nubosimpushserver.h"
#include "nubosimsavedialog.h"
#include "nubosimsharefolders.h"
#include "nubosimgroups.h"
#include "nubosimtext.h"

#include "nuboipc/nuboipcconnection.h"
#include "nuboipc/nuboipcendpoint.h"
#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcstructs.h"
#include "nuboipc/nuboipcthrift.h"

#include "hux/korvixcloudsettings.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "nubo_types.h"

#include <cstdio>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long after a login newly connected hosts are still told of it.
const int loginNewcomersMs = 5000;

// The login record holds the session id: made readable by its owner alone before anything is
// written to it (an existing one is narrowed), and the host's writes keep its mode.
bool createOwnerOnly(const QString &path)
{
    // The mode given to open() counts only for a file created here, so fchmod() is needed for one
    // that exists. Without O_TRUNC an existing record keeps its contents until it is written anew.
    const int file = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file < 0)
        return false;
    const bool narrowed = ::fchmod(file, S_IRUSR | S_IWUSR) == 0;
    ::close(file);
    return narrowed;
}

using nubosimtext::text;
using nubosimtext::utf8;

// A request answered in the current wake-up. Its log line is made and written once the replies
// of the wake-up have gone, so that neither is on a reply's way.
struct AnsweredRequest
{
    QString callId;
    QString method;
    // The argument list of a list request, or what a request of a struct names.
    bool list = false;
    // A list request without arguments still prints "[]", because the flag and not this list
    // decides the form of the line.
    QStringList args;
    QString detail;
    bool ok = false;
    // The reason for a failure or details of the call; printed in brackets, and left out when
    // empty.
    QString note;

    // Its log line, pieced together in place: it is made for every request.
    void appendLine(QByteArray &text) const
    {
        // Request 7 for getFileState with the arguments a and b gives "nubo-sim: 7 getFileState
        // [a,b] -> ok". Text is turned into local 8-bit here, not when the request is answered.
        text += "nubo-sim: ";
        text += callId.toLocal8Bit();
        text += ' ';
        text += method.toLocal8Bit();
        if (list) {
            text += " [";
            text += args.join(QLatin1Char(',')).toLocal8Bit();
            text += ']';
        } else if (!detail.isEmpty()) {
            text += ' ';
            text += detail.toLocal8Bit();
        }
        text += ok ? " -> ok" : " -> failed";
        if (!note.isEmpty()) {
            text += " (";
            text += note.toLocal8Bit();
            text += ')';
        }
        text += '\n';
    }
};

// One list for all clients, which keeps their lines in the order the requests were answered. It
// has no lock, so requests and log calls have to stay on one thread.
std::vector<AnsweredRequest> &answeredRequests()
{
    static std::vector<AnsweredRequest> requests;
    return requests;
}

// Writes the lines of the answered requests, then the line given (none when null), at once: a
// line comes after those of the requests answered before it, in the order of events.
void writeLog(const QString &line = QString())
{
    QByteArray text;
    for (const AnsweredRequest &request : answeredRequests())
        request.appendLine(text);
    answeredRequests().clear();
    // Null and empty differ here: the default argument only flushes the waiting lines, while an
    // empty text that is not null still gets a line of its own.
    if (!line.isNull())
        text += "nubo-sim: " + line.toLocal8Bit() + '\n';
    if (text.isEmpty())
        return;
    // The whole batch goes out in one write and is flushed at once, so the lines can be read while
    // the process runs on.
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

// The caller picks T after comparing the struct name of the request; false means the payload does
// not decode as that type, and the callers then give up with a note.
template <class T> bool readArg(const NuboIpcFrame &request, T *arg)
{
    return nuboipc::fromBytes(request.payload, arg);
}

// One transfer notification as the read-message action map carries it: the type and, in
// "data", Base64 of the JSON object {"fileInfo": [item]}.
NuboIpcFrame transferEvent(const QString &type, const QJsonObject &item)
{
    // The item is wrapped three times: into a JSON array under "fileInfo", into Base64 as the
    // "data" text, and into the encoded string map that is the event's payload. A reader has to
    // undo these in reverse order.
    const QJsonObject data { { QStringLiteral("fileInfo"), QJsonArray { item } } };
    QMap<QString, QString> actions;
    actions.insert(QStringLiteral("type"), type);
    const QByteArray json = QJsonDocument(data).toJson(QJsonDocument::Compact);
    actions.insert(QStringLiteral("data"), QString::fromLatin1(json.toBase64()));
    return NuboIpcFrame::event(
        QStringLiteral("signal_notifyActionsMapForReadMessage"), nuboipc::encodeStringMap(actions));
}

} // namespace

// The model is only pointed to and not owned, so it has to live for as long as requests are
// answered.
NuboSimServer::NuboSimServer(NuboSimModel *model, QObject *parent)
    : QObject(parent)
    , model(model)
{ }

bool NuboSimServer::listen(const QString &name, QString *error)
{
    // The listener hands over a bare descriptor instead of a QLocalSocket, so onNewConnection()
    // has to close it or give it to a connection.
    server = new NuboSimListener([this](int descriptor) { onNewConnection(descriptor); }, this);
    // Socket options take effect when listening starts, so they have to be set before listen().
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only reached while holding the process mutex, so a socket left there is a dead one's.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        *error = server->errorString();
        return false;
    }
    return true;
}

void NuboSimServer::onNewConnection(int descriptor)
{
    // The check comes before the client is listed or greeted, so a client of another user gets
    // neither a reply nor an event. No connection object has taken the descriptor yet, which is
    // why it is closed by hand.
    if (!nuboipc::peerIsSameUser(descriptor)) {
        writeLog(QStringLiteral("refused a client of another user"));
        ::close(descriptor);
        return;
    }
    auto *client = new NuboIpcConnection(descriptor, this);
    clients.append(client);
    client->setFrameHandler([this, client](const NuboIpcFrame &frame) { onFrame(client, frame); });
    client->setClosedHandler([this, client](const QString &error) { dropClient(client, error); });
    // Called without a line, writeLog() only writes what handleRequest() has queued.
    client->setHandedOutHandler([] { writeLog(); });
    writeLog(QStringLiteral("client connected"));
    // The greeting is the first frame a client gets, ahead of any login event below.
    client->writeFrame(
        NuboIpcFrame::event(QStringLiteral("SocketConnected"), QByteArray()).encode());
    // announceLogin() sets this deadline. After a login at second 0, a client that connects at
    // second 3 gets both login events here; one that connects at second 6 gets only the greeting.
    if (!loginNewcomers.hasExpired()) {
        client->writeFrame(
            NuboIpcFrame::event(QStringLiteral("LoginStatusChange"), QByteArray()).encode());
        client->writeFrame(NuboIpcFrame::event(QStringLiteral("signal_notifyUserThumbnail"),
            nubosimidentity::loginThumbnailEvent(*model))
                               .encode());
    }
}

// Replies and events sent by a client are logged and dropped; the connection stays open.
void NuboSimServer::onFrame(NuboIpcConnection *client, const NuboIpcFrame &frame)
{
    if (frame.kind == NuboIpcFrame::Request)
        handleRequest(client, frame);
    else
        writeLog(QStringLiteral("ignored a frame that is not a request"));
}

void NuboSimServer::dropClient(NuboIpcConnection *client, const QString &error)
{
    // Its last requests may have come with its end.
    writeLog();
    // A client that goes away is no news; one that breaks the stream is.
    if (!error.isEmpty())
        writeLog(QStringLiteral("dropping a client: %1").arg(error));
    // Taken out of the list before it is closed, so that broadcast() no longer writes to it.
    clients.removeOne(client);
    client->close();
    // This runs inside the client's own closed handler, so the object may not be deleted until
    // control is back in the event loop.
    client->deleteLater();
}

void NuboSimServer::handleRequest(NuboIpcConnection *client, const NuboIpcFrame &request)
{
    // The log entry is filled beside the answer, since the reply carries the record and the ok
    // flag but not the note.
    AnsweredRequest answered;
    answered.callId = request.callId;
    answered.method = request.method;
    Answer answer;
    if (request.stringList) {
        answer = answerList(request);
        answered.list = true;
        answered.args = request.args;
    } else if (!nuboipc::isArgStruct(request.structName)) {
        // Only a note is set here; the request still gets its reply below, so the host is not left
        // waiting.
        answer.note = QStringLiteral("unknown struct %1").arg(request.structName);
    } else if (request.method == QLatin1String("nuboIpcCall")) {
        // This method is a wrapper whose payload names the real one. That name becomes the detail,
        // as the log could not tell such calls apart otherwise.
        answer = answerGeneric(request.payload, &answered.detail);
    } else {
        answer = answerTyped(request);
        answered.detail = request.structName;
    }
    // The reply is written before the entry is queued. Lines that an answer function wrote with
    // writeLog() are out by then, so "transfer subscribers: ..." stands above the line of the
    // request that caused it.
    client->writeFrame(NuboIpcFrame::reply(request.callId, answer.ok, answer.record).encode());
    answered.ok = answer.ok;
    answered.note = answer.note;
    answeredRequests().push_back(std::move(answered));
}

NuboSimServer::Answer NuboSimServer::answerTyped(const NuboIpcFrame &request)
{
    // A branch is taken only when both method and struct name fit. A known method with another
    // struct runs on through the helpers to the end, where only a note is set. An undecodable
    // argument ends a branch in the same way, without a record.
    Answer answer;
    const QString &method = request.method;
    if (method == QLatin1String("getFileIdByFilePath")
        && request.structName == QLatin1String("GetFileIdByFilePathArg")) {
        orvix::nubo::GetFileIdByFilePathArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        GetFileIdByFilePathResult result;
        // A document that is not in the cloud has no id; that is no error.
        if (const NuboSimModel::File *file = model->fileByPath(text(arg.currentFilePath)))
            result.fileId = utf8(file->fileId);
        answer.ok = true;
        answer.record = nuboipc::toBytes(result);
        return answer;
    }
    if (method == QLatin1String("getLinkInfo")
        && request.structName == QLatin1String("GetLinkInfoArg")) {
        orvix::nubo::GetLinkInfoArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        GetLinkInfoResult result;
        const NuboSimModel::File *file = model->fileById(text(arg.fileId));
        // An unknown file is an answer and not a failed call: the reply is ok, and the code and
        // message inside the record tell the host.
        if (!file) {
            result.code = 1;
            result.msg = "fileNotExists";
        } else {
            result.fileId = utf8(file->fileId);
            result.groupId = utf8(file->groupId);
            result.fileName = utf8(file->name);
            // The model holds no permission per file, so every file found is reported as writable.
            result.userPermission = "write";
            // A file whose group is not in the model keeps the group id but gets no group name or
            // status.
            if (const NuboSimModel::Group *g = model->group(file->groupId)) {
                result.groupName = utf8(g->name);
                result.groupStatus = utf8(g->status);
            }
            const NuboSimModel::Link *link = model->linkByFile(file->fileId);
            if (!link) {
                result.state = "lightLinkNotExist";
            } else {
                result.sid = utf8(link->sid);
                // The empty creator stored for the current user is turned into the real id, so
                // that the host gets an id and a name in either case.
                const QString creator
                    = link->creatorId.isEmpty() ? model->user.id : link->creatorId;
                result.creatorId = utf8(creator);
                result.creatorName = utf8(model->personName(creator));
                result.createTime = link->createTime;
                // Created at 1000 with a period of 3600, the link expires at 4600; a period of 0
                // leaves the expiry at 0.
                result.expireTime = link->period > 0 ? link->createTime + link->period : 0;
                result.period = link->period;
                result.permission = utf8(link->permission);
                result.status = utf8(link->status);
                result.range = utf8(link->range);
                // The code stays in the model while it is switched off, but the host gets an empty
                // text.
                result.checkCode = link->checkCodeOn ? utf8(link->checkCode) : std::string();
                // The state text doubles as the carrier of the address: "ok", four asterisks, then
                // the link's URL. Without a link it is the plain word set above.
                result.state
                    = utf8(QStringLiteral("ok****%1").arg(NuboSimLinks::linkUrl(link->sid)));
                for (const NuboSimModel::Member &m : link->members) {
                    LinkMemberItem item;
                    item.id = utf8(m.id);
                    item.name = utf8(m.name);
                    item.avatarUrl = utf8(m.avatar);
                    item.permission = utf8(m.permission);
                    result.members.push_back(item);
                }
            }
        }
        answer.ok = true;
        answer.record = nuboipc::toBytes(result);
        return answer;
    }
    if (method == QLatin1String("getCloudFileInfo")
        && request.structName == QLatin1String("GetCloudFileInfoArg")) {
        orvix::nubo::GetCloudFileInfoArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        GetCloudFileInfoResult result;
        const NuboSimModel::File *file = model->fileById(text(arg.fileId));
        // The group id narrows the search only when it is given: an empty one fits any file, while
        // a wrong one is treated like an unknown file.
        if (!file || (!arg.groudId.empty() && text(arg.groudId) != file->groupId)) {
            result.code = 1;
            result.msg = "fileNotExists";
            // The ids asked for are sent back, so that the host can match the error to its
            // question.
            result.fileId = arg.fileId;
            result.groupId = arg.groudId;
        } else {
            result.fileId = utf8(file->fileId);
            result.groupId = utf8(file->groupId);
            result.parentId = utf8(file->parentId);
            result.fileName = utf8(file->name);
            result.fileSize = file->size;
            result.cloudPath = utf8(file->cloudPath);
            result.cloudIdPath = utf8(file->cloudIdPath);
        }
        answer.ok = true;
        answer.record = nuboipc::toBytes(result);
        return answer;
    }
    if (method == QLatin1String("openVirtualCloudDisk")
        && request.structName == QLatin1String("OpenVirtualCloudDiskArg")) {
        orvix::nubo::OpenVirtualCloudDiskArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        NuboIpcResult result;
        // The option counts only as the exact text "true"; it changes nothing but the log line.
        const auto select = arg.extraParam.find("forceSelect");
        writeLog(QStringLiteral("virtual disk opened at %1 from %2%3")
                     .arg(text(arg.cloudPath), text(arg.openFrom),
                         select != arg.extraParam.end() && select->second == "true"
                             ? QStringLiteral(", selected")
                             : QString()));
        answer.ok = true;
        answer.record = nuboipc::toBytes(result);
        return answer;
    }
    if (method == QLatin1String("createFile")
        && request.structName == QLatin1String("CreateFileArg")) {
        orvix::nubo::CreateFileArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        // The reply is ok whatever createFile() reports, so the outcome has to be read from the
        // record.
        answer.ok = true;
        answer.record = nuboipc::toBytes(nubosimfolders::createFile(model, arg, &answer.note));
        return answer;
    }
    // The helpers share one contract: true means the request was theirs, with the record and the
    // note filled in through the pointers. False lets the next one try.
    if (links.answerTyped(
            method, request.structName, request.payload, &answer.record, &answer.note)) {
        answer.ok = true;
        return answer;
    }
    if (nubosimidentity::answerTyped(
            method, request.structName, request.payload, &answer.record, &answer.note)) {
        answer.ok = true;
        return answer;
    }
    if (nubosimgroups::answerTyped(
            model, method, request.structName, request.payload, &answer.record, &answer.note)) {
        // A request these functions took but left without a record is replied to as failed, unlike
        // those of the two helpers above.
        answer.ok = !answer.record.isEmpty();
        return answer;
    }
    if (method == QLatin1String("orvixBoxAsynCommandLine")
        && request.structName == QLatin1String("OrvixBoxAsynCommandLineArg")) {
        orvix::nubo::OrvixBoxAsynCommandLineArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        answer.note = QStringLiteral("commandline=%1").arg(text(arg.commandline));
        // The command line is only recorded. Unlike cmdNotify it does not pass through
        // handleCommand(), so it cannot log the user in.
        model->commands.append(text(arg.commandline));
        answer.ok = true;
        answer.record = nuboipc::toBytes(NuboIpcResult());
        return answer;
    }
    if (method == QLatin1String("copyFileToCloudCache")
        && request.structName == QLatin1String("CopyFileToCloudCacheArg")) {
        orvix::nubo::CopyFileToCloudCacheArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        // Made before the copy is tried, so that a failed request shows its paths in the log too.
        answer.note
            = QStringLiteral("currentFilePath=%1 cacheFilePath=%2 taskId=%3")
                  .arg(text(arg.currentFilePath), text(arg.cacheFilePath), text(arg.taskId));
        CopyFileToCloudCacheResult result;
        if (!copyIntoCloudCache(text(arg.currentFilePath), text(arg.cacheFilePath))) {
            result.code = 1;
            result.msg = "copyFailed";
        }
        // Here the ok flag follows the code, so a failed copy shows both as a failed reply and in
        // the record.
        answer.ok = result.code == 0;
        answer.record = nuboipc::toBytes(result);
        return answer;
    }
    if (method == QLatin1String("uploadShareFile")
        && request.structName == QLatin1String("UploadShareFileArg")) {
        orvix::nubo::UploadShareFileArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        // Errors of an upload step travel inside the record as code and errorCode; the reply
        // itself stays ok.
        answer.ok = true;
        answer.record = nuboipc::toBytes(uploadShareFile(arg, &answer.note));
        return answer;
    }
    if (method == QLatin1String("sendToFileTransfer")
        && request.structName == QLatin1String("SendToFileTransferArg")) {
        orvix::nubo::SendToFileTransferArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        answer.note
            = QStringLiteral("isLocal=%1 localFilePath=%2 fileId=%3 fileName=%4 fileSize=%5 "
                             "source=%6")
                  .arg(arg.isLocal ? "true" : "false", text(arg.localFilePath), text(arg.fileId),
                      text(arg.fileName))
                  .arg(arg.fileSize)
                  .arg(text(arg.source));
        // No transfer is started and no event follows: the request leaves only its log line.
        answer.ok = true;
        answer.record = nuboipc::toBytes(NuboIpcResult());
        return answer;
    }
    if (method == QLatin1String("notifyAllClientActionsMap")
        && request.structName == QLatin1String("NotifyActionsMapArg")) {
        orvix::nubo::NotifyActionsMapArg arg;
        if (!readArg(request, &arg)) {
            answer.note = QStringLiteral("undecodable argument");
            return answer;
        }
        QStringList fields;
        for (const auto &entry : arg.mapArgs)
            fields << QStringLiteral("%1=%2").arg(text(entry.first), text(entry.second));
        answer.note
            = QStringLiteral("nActionType=%1 %2").arg(arg.nActionType).arg(fields.join(' '));
        // A missing key gives an empty text. An empty cache path makes the copy fail, so a map
        // without "fileCachePath" is answered with "saveFailed" whatever its action type.
        const auto value = [&arg](const char *key) {
            const auto it = arg.mapArgs.find(key);
            return it == arg.mapArgs.end() ? QString() : text(it->second);
        };
        NotifyAllClientActionsMapResult result;
        if (!copyIntoCloudCache(value("currentFilePath"), value("fileCachePath"))) {
            result.code = 1;
            result.msg = "saveFailed";
        }
        answer.ok = result.code == 0;
        answer.record = nuboipc::toBytes(result);
        return answer;
    }
    // Reached when no branch or helper took the request. The argument is decoded only to choose
    // the note: its own fault when it is malformed, otherwise the missing method.
    QString why;
    answer.note = nuboipc::checkArg(request.structName, request.payload, &why)
        ? QStringLiteral("no such method")
        : why;
    return answer;
}

NuboSimServer::Answer NuboSimServer::answerGeneric(const QByteArray &payload, QString *ipcMethod)
{
    // From here on the method named inside the argument picks the branch, not the one of the
    // frame.
    Answer answer;
    orvix::nubo::NuboIpcArg arg;
    if (!nuboipc::fromBytes(payload, &arg)) {
        answer.note = QStringLiteral("undecodable argument");
        return answer;
    }
    *ipcMethod = text(arg.method);
    // Errors within a known method set the code to 1 and still end in an ok reply. Only an
    // undecodable argument and an unknown method return early without one.
    NuboIpcResult result;
    // The texts are fixed and not drawn from the branches below, so a change to a branch does not
    // show here by itself.
    if (arg.method == "getMethodList") {
        for (const char *entry : { "getMethodList()", "getNuboVersion()",
                 "getRoamingFileStateEx(fileId,groupId,filePath)",
                 "uploadRoamingFile(filePath,groupId,parentId)", "updataFileMetadata(filePath)",
                 "refreshFolderItem(type,fileId,linkGroupId)", "showSaveToCloudDlg(argMap)",
                 "subscribeTransNotify(argMap)" })
            result.values.push_back(entry);
    } else if (arg.method == "getNuboVersion") {
        result.result["nuboVersion"] = utf8(model->version);
    } else if (arg.method == "subscribeTransNotify") {
        const auto value = [&arg](const char *key) {
            const auto it = arg.argMap.find(key);
            return it == arg.argMap.end() ? QString() : text(it->second);
        };
        // Subscriptions are kept by this name and not by connection: subscribing twice counts
        // once, a single other value than "true" ends it, and dropClient() leaves the set as it
        // is. Without a name the request gets code 1.
        const QString callFrom = value("callFrom");
        if (callFrom.isEmpty())
            result.code = 1;
        else if (value("subscribe") == QLatin1String("true"))
            transferSubscribers.insert(callFrom);
        else
            transferSubscribers.remove(callFrom);
        writeLog(QStringLiteral("transfer subscribers: %1")
                     .arg(QStringList(transferSubscribers.values()).join(QLatin1Char(','))));
    } else if (arg.method == "getSoftBussDeviceList") {
        // The seeded devices, and this machine under the id the host's data collection has.
        QJsonArray devices = model->devices;
        // The entry goes into a copy of the seeded array, so the model does not grow with each
        // request: two seeded devices give three in every answer.
        devices.append(QJsonObject {
            { "identify_info",
                QJsonObject { { "app_id", "orvix-office" }, { "user_id", model->user.id },
                    { "device_id", KDcInfoCDetail::getHdid3() },
                    { "device_name", QHostInfo::localHostName() } } },
            { "client_info", QJsonObject { { "type", "pc" } } },
            { "os_info", QJsonObject { { "type", "linux" } } }, { "status", 0 } });
        const QJsonObject response { { "msg", "success" },
            { "data", QJsonObject { { "devices", devices } } } };
        // The whole response travels as one JSON text under a single key, since the result map
        // holds strings.
        result.result["response"]
            = QJsonDocument(response).toJson(QJsonDocument::Compact).toStdString();
        writeLog(QStringLiteral("device list: %1 devices").arg(devices.size()));
    } else if (arg.method == "showTransferHelperDlg" || arg.method == "sendFileByTransferHelper"
        || arg.method == "showCrossAccountSearchDeviceDlg") {
        // No window or transfer comes of these three calls; their arguments are written to the log
        // and the answer is an empty success.
        QStringList fields;
        for (const auto &entry : arg.argMap)
            fields << QStringLiteral("%1=%2").arg(text(entry.first), text(entry.second));
        writeLog(QStringLiteral("%1: %2").arg(text(arg.method), fields.join(QLatin1Char(' '))));
    } else if (arg.method == "updataFileMetadata") {
        const auto it = arg.argMap.find("fileId");
        writeLog(QStringLiteral("metadata updated: %1")
                     .arg(it == arg.argMap.end() ? QString() : text(it->second)));
    } else if (arg.method == "getRoamingFileStateEx") {
        const auto it = arg.argMap.find("filePath");
        result.result = uploads.roamingState(it == arg.argMap.end() ? QString() : text(it->second));
    } else if (arg.method == "uploadRoamingFile") {
        const auto it = arg.argMap.find("filePath");
        // The outcome of start() is told only by "bLocalFileExists"; the code of the reply does
        // not change when nothing was started.
        const bool started
            = uploads.start(it == arg.argMap.end() ? QString() : text(it->second), false);
        result.result["bLocalFileExists"] = started ? "true" : "false";
    } else if (arg.method == "refreshAttributePanel" || arg.method == "refreshFolderItem") {
        const auto value = [&arg](const char *key) {
            const auto it = arg.argMap.find(key);
            return it == arg.argMap.end() ? QString() : text(it->second);
        };
        // The two calls spell their keys differently ("fileid" and "groupid" against "fileId" and
        // "linkGroupId"), so the flag picks the key as well as the title.
        const bool panel = arg.method == "refreshAttributePanel";
        writeLog(
            QStringLiteral("%1 refreshed: %2 %3 %4")
                .arg(panel ? QStringLiteral("attribute panel") : QStringLiteral("folder item"),
                    value(panel ? "fileid" : "fileId"), value(panel ? "groupid" : "linkGroupId"),
                    value(panel ? "actType" : "type")));
    } else if (arg.method == "folderShareOption") {
        // The share folder's group: "quit" takes the user out, "dissolve" ends the share.
        const auto it = arg.argMap.find("groupId");
        const auto act = arg.argMap.find("action");
        const QString groupId = it == arg.argMap.end() ? QString() : text(it->second);
        const QString action = act == arg.argMap.end() ? QString() : text(act->second);
        if (NuboSimModel::Group *group = model->group(groupId)) {
            if (action == QLatin1String("quit")) {
                // Runs from the end because removeAt() shifts what follows. Going forward over A,
                // user, user, B, removing index 1 would move the second match to 1 while the loop
                // went on to 2.
                for (int i = group->members.size() - 1; i >= 0; --i) {
                    if (group->members.at(i).id == model->user.id)
                        group->members.removeAt(i);
                }
            } else if (action == QLatin1String("dissolve")) {
                // The group stays in the model with a new status, so it can still be found by its
                // id afterwards.
                group->status = QStringLiteral("dissolved");
                // Its folders are share folders no more.
                for (const NuboSimModel::File &file : qAsConst(model->files)) {
                    // Only the list of share folder ids changes; the files keep their group id.
                    if (file.groupId == groupId)
                        model->shareFolderIds.removeAll(file.fileId);
                }
            }
            // Any other action on a known group also ends here: it changes nothing, and is logged
            // and sent back as a success.
            result.result["groupId"] = utf8(groupId);
            result.result["action"] = utf8(action);
            writeLog(QStringLiteral("share folder %1: %2").arg(groupId, action));
        } else {
            result.code = 1;
            result.result["msg"] = "groupNotExists";
        }
    } else if (arg.method == "showSaveToCloudDlg") {
        // An empty id means the save was refused. The new id is not part of this reply; a host
        // that named a channel gets it there.
        if (NuboSimSaveDialog::saveAndClose(model, arg.argMap, this).isEmpty()) {
            result.code = 1;
            result.result["msg"] = "fileNotExists";
        }
    } else if (nubosimfolders::answerGeneric(model, arg, &result, &answer.note)) {
        // Share folders, files sent into them and the notices about them.
    } else {
        // Returning here skips the lines that mark the answer as ok, so the host sees a failed
        // call.
        answer.note = QStringLiteral("no such method");
        return answer;
    }
    answer.ok = true;
    answer.record = nuboipc::toBytes(result);
    return answer;
}

NuboSimServer::Answer NuboSimServer::answerList(const NuboIpcFrame &request)
{
    Answer answer;
    const QString &method = request.method;
    const QStringList &args = request.args;
    // value() gives an empty text for a missing argument, so the branches need no check of the
    // argument count.
    const QString first = args.value(0);
    QMap<QString, QString> values;
    // Asked first, so a method that the link code takes does not reach a branch below.
    if (links.answerList(method, args, &values, &answer.note)) {
        // The document's share link.
    } else if (method == QLatin1String("cmdNotify")) {
        handleCommand(args.join(QLatin1Char(' ')));
    } else if (method == QLatin1String("getFileInfoByFileId")) {
        // An unknown id leaves the map empty, and the reply is still ok.
        if (const NuboSimModel::File *file = model->fileById(first)) {
            values.insert(QStringLiteral("fileId"), file->fileId);
            values.insert(QStringLiteral("groupId"), file->groupId);
            values.insert(QStringLiteral("parentFileId"), file->parentId);
        }
    } else if (method == QLatin1String("getFileState")
        && !uploads.cloudCacheStateText(args.value(1).section(QLatin1Char('|'), 0, 0)).isEmpty()) {
        // A document that is being uploaded from the cloud cache.
        const QString path = args.value(1).section(QLatin1Char('|'), 0, 0);
        // The path is the part before the first bar: "/a/b.txt|0|0|t1" gives "/a/b.txt". This
        // branch needs a state text for it from the uploads; a path without one falls through to
        // the second getFileState branch further down.
        values.insert(QStringLiteral("ResultCode"), QStringLiteral("0"));
        values.insert(QStringLiteral("logined"),
            model->user.loggedIn ? QStringLiteral("true") : QStringLiteral("false"));
        // The path itself is the key, so the host has to look the state up by the same text it
        // sent.
        values.insert(path, uploads.cloudCacheStateText(path));
    } else if (method == QLatin1String("wakupUpload")) {
        values.insert(QStringLiteral("ResultCode"),
            uploads.start(first, true) ? QStringLiteral("0") : QStringLiteral("1"));
    } else if (method == QLatin1String("uploadRightNow")) {
        values.insert(QStringLiteral("code"),
            uploads.uploadRightNow(first, args.value(1)) ? QStringLiteral("0")
                                                         : QStringLiteral("1"));
    } else if (method == QLatin1String("getFileInfo")) {
        const QString fileId = QJsonDocument::fromJson(first.toUtf8())
                                   .object()
                                   .value(QStringLiteral("fileId"))
                                   .toString();
        // Three outcomes: a known id gives the file's fields, an unknown one an error object, and
        // text without an id leaves the object empty, so that the result is "{}".
        QJsonObject info;
        if (const NuboSimModel::File *file = model->fileById(fileId)) {
            info = QJsonObject { { QStringLiteral("fileId"), file->fileId },
                { QStringLiteral("groupId"), file->groupId },
                { QStringLiteral("fileName"), file->name },
                { QStringLiteral("fileSize"), QString::number(file->size) },
                { QStringLiteral("filePath"), file->localPath } };
        } else if (!fileId.isEmpty()) {
            info = QJsonObject { { QStringLiteral("error_code"), 1 },
                { QStringLiteral("error_msg"), QStringLiteral("fileNotExists") } };
        }
        values.insert(QStringLiteral("result"),
            QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
    } else if (method == QLatin1String("getFileState")) {
        values.insert(QStringLiteral("logined"),
            model->user.loggedIn ? QStringLiteral("true") : QStringLiteral("false"));
        // The key appears only while nobody is logged in, and its value is empty.
        if (!model->user.loggedIn)
            values.insert(QStringLiteral("error"), QString());
        // Request text: path|flag|flag|task id.
        const QStringList query = args.value(1).split(QLatin1Char('|'));
        const QString path = query.value(0);
        const NuboSimModel::File *file = model->fileByPath(path);
        // Status numbers of this stand-in: 5 in the cloud, 0 not uploaded.
        QStringList record = { file ? QStringLiteral("5") : QStringLiteral("0"),
            file ? QStringLiteral("100") : QStringLiteral("0"), file ? file->cloudPath : QString(),
            QString(), QStringLiteral("false"), model->user.name, QStringLiteral("0"), QString(),
            QStringLiteral("false"), QStringLiteral("false"), QStringLiteral("false"), QString(),
            QStringLiteral("1"), query.value(3), file ? file->fileId : QString(),
            file ? file->groupId : QString(), file ? file->parentId : QString(),
            QStringLiteral("0"), QStringLiteral("0"), path,
            QString::number(file ? file->mtime : 0) };
        // The 21 fields are told apart by position alone, so empty ones have to stay. The task id
        // of the request comes back as the 14th, the path as the 20th and the modification time as
        // the last. A file not in the cloud starts with "0|0|".
        values.insert(path, record.join(QLatin1Char('|')));
    } else if (method == QLatin1String("newFileSaveTask")) {
        // Task text: two texts, a number, the name, the group id and the size, joined by ":".
        const QStringList task = first.split(QLatin1Char(':'));
        // For "a:b:3:name:g200:12" the second text, b, goes into the transfer events as the file
        // id and g200 as the group id. The name ends the cache path, and the fresh task id keeps
        // two tasks with the same name apart.
        const QString taskId = model->newId(QStringLiteral("task"));
        startTransfer(taskId, task.value(1), task.value(4), false);
        values.insert(QStringLiteral("taskid"), taskId);
        values.insert(QStringLiteral("error_code"), QStringLiteral("0"));
        values.insert(QStringLiteral("error_description"), QString());
        values.insert(QStringLiteral("error_canretry"), QStringLiteral("false"));
        values.insert(QStringLiteral("fileCachePath"),
            win::hostHomeFile(QStringLiteral("nubo-cache/%1/%2").arg(taskId, task.value(3))));
    } else if (method == QLatin1String("startFileDownTask")) {
        const QString taskId = model->newId(QStringLiteral("down"));
        // First text: file id and group id joined by ":".
        const QStringList ids = first.split(QLatin1Char(':'));
        // A file that is not in the model makes the transfer fail, but only in the later event:
        // the reply below has a task id and code 0 either way.
        startTransfer(taskId, ids.value(0), ids.value(1), !model->fileById(ids.value(0)));
        values.insert(QStringLiteral("taskid"), taskId);
        values.insert(QStringLiteral("code"), QStringLiteral("0"));
    } else if (method == QLatin1String("getUserIdentityInfo")) {
        // Only the logged-in sample user has an identity state.
        if (!model->user.loggedIn || first != model->user.id) {
            // Returns before the answer is marked ok, so asking for another user is a failed call
            // and not an empty success.
            answer.note = QStringLiteral("unknown user");
            return answer;
        }
        values.insert(QStringLiteral("userid"), model->user.id);
        values.insert(QStringLiteral("need_verify"), QStringLiteral("1"));
        values.insert(QStringLiteral("verify_result"),
            model->user.verified ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (method == QLatin1String("redirect")) {
        // Signing the page in is the cloud's; the verification page is a stand-in page here.
        values.insert(QStringLiteral("url"), nubosimidentity::redirectUrl(first));
    } else if (method == QLatin1String("testUpload")) {
        // The file's name picks the answer: "test19" too big, "test32" no space, "test23" a
        // name that exists in the cloud; any other name may be uploaded.
        const QString name = args.value(2).toLower();
        // Holds when no scenario fits. The name was put in lower case, so "MyTEST32.docx" gives
        // 32: adding 4 to the pointer skips "test". The loop does not stop at a match, so of
        // several the one tested last wins, and a name with both test19 and test23 gives 23.
        QString code = QStringLiteral("0");
        for (const char *scenario : { "test19", "test32", "test23" }) {
            if (name.contains(QLatin1String(scenario)))
                code = QString::fromLatin1(scenario + 4);
        }
        values.insert(QStringLiteral("code"), code);
        if (code != QLatin1String("0"))
            values.insert(QStringLiteral("errormsg"), QStringLiteral("testUpload %1").arg(code));
    } else if (method == QLatin1String("authHttpCall")) {
        const QString response = links.authHttpResponse(first, &answer.note);
        values.insert(QStringLiteral("response"), response);
        // The helper's note is kept and extended. The early return means that the empty response
        // put into the map is not sent.
        if (response.isEmpty()) {
            answer.note += QStringLiteral(" (unknown path)");
            return answer;
        }
    } else if (method == QLatin1String("sendAuthHttpRequest")) {
        // Type, base address, path, data and content type, as the settings page sends them.
        answer.note = QStringLiteral("type=%1 urlbase=%2 urlapi=%3 data=%4")
                          .arg(first, args.value(1), args.value(2), args.value(3));
        // The last part of the path is taken as the file id: "/x/y/77" asks for the link of file
        // 77.
        const QString fileId = args.value(2).section(QLatin1Char('/'), -1);
        NuboSimModel::Link *link = model->linkByFile(fileId);
        if (!link) {
            values.insert(QStringLiteral("statusCode"), QStringLiteral("404"));
            values.insert(
                QStringLiteral("contentData"), QStringLiteral("{\"result\":\"linkNotExists\"}"));
        } else {
            // Only PUT changes the link; any other type gets the current state. Keys that are not
            // in the data leave their values alone, so the period can change without the range.
            if (first == QLatin1String("PUT")) {
                const QJsonObject change = QJsonDocument::fromJson(args.value(3).toUtf8()).object();
                // Going through QVariant accepts the number as JSON text too: both 3600 and "3600"
                // give 3600.
                if (change.contains(QStringLiteral("period")))
                    link->period = change.value(QStringLiteral("period")).toVariant().toLongLong();
                if (change.contains(QStringLiteral("range")))
                    link->range = change.value(QStringLiteral("range")).toString();
            }
            // Built after the change, so the answer to a PUT already shows the new values.
            const QJsonObject content { { QStringLiteral("result"), QStringLiteral("ok") },
                { QStringLiteral("sid"), link->sid }, { QStringLiteral("range"), link->range },
                { QStringLiteral("permission"), link->permission },
                { QStringLiteral("period"), link->period },
                { QStringLiteral("status"), link->status } };
            values.insert(QStringLiteral("statusCode"), QStringLiteral("200"));
            values.insert(QStringLiteral("contentData"),
                QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
        }
    } else if (method == QLatin1String("activeTrayIcon")) {
        answer.note = QStringLiteral("tray icon activated");
    } else if (method == QLatin1String("showUpgradeVip")) {
        values.insert(QStringLiteral("code"), QStringLiteral("0"));
    } else {
        answer.note = QStringLiteral("no such method");
        return answer;
    }
    // Shared end of the branches that did not return early: an empty map still makes an ok reply.
    answer.ok = true;
    answer.record = nuboipc::encodeStringMap(values);
    return answer;
}

void NuboSimServer::handleCommand(const QString &line)
{
    // Every command is kept and logged, also one that has no effect below.
    model->commands.append(line);
    writeLog(QStringLiteral("command: %1").arg(line));
    if (line.contains(QLatin1String("logintype:select")) && !model->user.loggedIn) {
        model->user.loggedIn = true;
        // The host reads the login from its login record, as the cloud process leaves it.
        KNuboIpcLoginCache record;
        record.userId = model->user.id;
        record.nickname = model->user.name;
        record.avatarPath = model->user.avatar;
        // Each login gets a new session id; a select command while logged in keeps the record and
        // its id.
        record.sessionId = model->newId(QStringLiteral("session"));
        record.cloudRootFolder = win::hostHomeFile(QStringLiteral("cloud/%1").arg(model->user.id));
        record.isLogined = true;
        if (!createOwnerOnly(loginCacheFile()))
            writeLog(QStringLiteral("cannot keep the login record to its owner"));
        // A record that cannot be written is only logged: the user counts as logged in and the
        // hosts are told all the same.
        if (!saveLoginCache(record))
            writeLog(QStringLiteral("cannot write the login record"));
        // Drives are named as the host names them: the stand-in's drive C is the host home's
        // "drives/C" folder when there is one, else the root file system.
        hux::KOrvixCloudSettings cloudSettings;
        cloudSettings.setValue(QStringLiteral("usercenter/%1/cacheFileRoot").arg(model->user.id),
            QStringLiteral("C:/nubo-cache"));
        writeLog(QStringLiteral("user %1 logged in").arg(model->user.id));
        // Comes after the record and the setting are written, because a host reads the record once
        // it hears of the login.
        announceLogin();
    } else if (line.contains(QLatin1String("logintype:select"))) {
        // The login page of a logged-in user closes at once: the host that asked hears so.
        writeLog(QStringLiteral("user %1 is logged in already").arg(model->user.id));
        announceLogin();
    }
}

UploadShareFileResult NuboSimServer::uploadShareFile(
    const orvix::nubo::UploadShareFileArg &arg, QString *note)
{
    const QString path = text(arg.filePath);
    *note = QStringLiteral("step=%1 filePath=%2 fileSize=%3 linkViewonly=%4")
                .arg(arg.step)
                .arg(path)
                .arg(arg.fileSize)
                .arg(arg.linkViewonly ? "true" : "false");
    // Step 0 only asks, step 1 uploads the file at the given path, step 2 first makes a cache file
    // for a document without one, and any other number is refused.
    UploadShareFileResult result;
    const NuboSimModel::File *file = model->fileByPath(path);
    if (arg.step == 0) {
        // Whether the local document is already in the cloud.
        if (file) {
            // A known file gets its id and a fresh task id although no upload starts here; for an
            // unknown one both stay empty, with no error code.
            result.fileId = utf8(file->fileId);
            result.taskId = utf8(model->newId(QStringLiteral("up")));
        }
        return result;
    }
    QString uploadPath = path;
    if (arg.step == 2) {
        // A never-saved document: its first copy goes into the cloud cache.
        uploadPath = win::hostHomeFile(
            QStringLiteral("nubo-cache/%1/%2")
                .arg(model->newId(QStringLiteral("new")), QFileInfo(path).fileName()));
        QDir().mkpath(QFileInfo(uploadPath).absolutePath());
        // The file gets as many spaces as the size says, but at least one: size 0 gives one byte.
        // The object closes at the end of this block, so the contents are written out before
        // uploads.start() takes the path.
        QFile copy(uploadPath);
        if (!copy.open(QIODevice::WriteOnly)
            || copy.write(QByteArray(int(qMax<qint64>(arg.fileSize, 1)), ' ')) < 0) {
            result.code = 1;
            result.errorCode = 1002;
            result.msg = "cacheWriteFailed";
            return result;
        }
        // The host did not choose this path, so it has to be told where the document now lies.
        result.fileCachePath = utf8(uploadPath);
    } else if (arg.step != 1) {
        result.code = 1;
        result.errorCode = 1000;
        result.msg = "badStep";
        return result;
    }
    if (!uploads.start(uploadPath, true)) {
        result.code = 1;
        result.errorCode = 1002;
        result.msg = "fileNotExists";
        return result;
    }
    // Comes after start() has accepted the path; both this call and the task lookup below use the
    // upload path, which in step 2 is not the path the host sent.
    uploads.shareWhenDone(uploadPath, arg.linkViewonly);
    // Found under the path of the request, so a document that the model does not know goes without
    // a file id at this point.
    if (file)
        result.fileId = utf8(file->fileId);
    result.taskId = utf8(uploads.taskOf(uploadPath));
    *note += QStringLiteral(" -> task %1").arg(text(result.taskId));
    return result;
}

void NuboSimServer::announceLogin()
{
    // The host that asked may not be connected yet (a login on the start command line comes
    // before any host, a handed-over one from a host the process does not know): hosts that
    // connect a little later hear of it too.
    loginNewcomers.setRemainingTime(loginNewcomersMs);
    // The status change goes first and the thumbnail second, the same order as for a client that
    // connects a little later.
    broadcast(NuboIpcFrame::event(QStringLiteral("LoginStatusChange"), QByteArray()));
    broadcast(NuboIpcFrame::event(QStringLiteral("signal_notifyUserThumbnail"),
        nubosimidentity::loginThumbnailEvent(*model)));
}

void NuboSimServer::broadcast(const NuboIpcFrame &event)
{
    // Encoded once, then written to each client as the same bytes.
    const QByteArray bytes = event.encode();
    for (NuboIpcConnection *client : qAsConst(clients))
        client->writeFrame(bytes);
    // The push server puts its own header around an event, so it gets the name and the payload and
    // not the encoded frame.
    if (pushServer)
        pushServer->push(event.method, event.payload);
}

void NuboSimServer::postShareFileEvent(const QMap<QString, QString> &event)
{
    QStringList fields;
    for (auto it = event.constBegin(); it != event.constEnd(); ++it)
        fields << QStringLiteral("%1=%2").arg(it.key(), it.value());
    const NuboIpcFrame frame = NuboIpcFrame::event(
        QStringLiteral("signal_notifyActionsMapForShareFile"), nuboipc::encodeStringMap(event));
    // The event waits for the next turn of the event loop, so the reply to the request that caused
    // it is written first. Frame and fields are captured by value, because the map passed in may
    // be gone by then.
    QTimer::singleShot(0, this, [this, frame, fields] {
        writeLog(QStringLiteral("share-file event: %1").arg(fields.join(QLatin1Char(' '))));
        broadcast(frame);
    });
}

bool NuboSimServer::copyIntoCloudCache(const QString &from, const QString &cachePath)
{
    // Without a target nothing is touched, and the callers report the failure.
    if (cachePath.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(cachePath).absolutePath());
    // QFile::copy() refuses a target that exists, so saving again to the same cache path needs the
    // old file gone.
    QFile::remove(cachePath);
    if (QFileInfo(from).isFile()) {
        if (!QFile::copy(from, cachePath))
            return false;
    } else {
        // A document never saved: the host writes it out for the first time.
        QFile created(cachePath);
        // Any source that is not a file ends up here, an empty path as well as a missing one; the
        // 12 bytes give the upload a file that is not empty.
        if (!created.open(QIODevice::WriteOnly) || created.write("new document") < 0)
            return false;
    }
    // A written cache file is not enough for success: the upload has to start as well.
    return uploads.start(cachePath, true);
}

void NuboSimServer::startTransfer(
    const QString &taskId, const QString &fileId, const QString &groupId, bool fails)
{
    // Status numbers of this stand-in: 0 created, 2 transferring, 5 failed, 7 finished.
    struct Step
    {
        const char *type;
        int status;
        int progress;
    };
    // A successful transfer reports status 0, then 2 at 50 percent, then 7 at 100; a failing one
    // goes from 0 straight to 5 with no progress.
    QList<Step> steps { { "notifyTransTaskCreation", 0, 0 } };
    if (!fails)
        steps.append({ "notifyTransFileStateChanged", 2, 50 });
    steps.append({ "notifyTransFileStateChanged", fails ? 5 : 7, fails ? 0 : 100 });
    const int stepMs = 150;
    int delay = 0;
    for (const Step &step : steps) {
        // The delays add up, which keeps the events in order: 150, 300 and 450 ms for a success,
        // 150 and 300 ms for a failure.
        delay += stepMs;
        const bool failed = step.status == 5;
        const QJsonObject item { { QStringLiteral("taskID"), taskId },
            { QStringLiteral("fileId"), fileId }, { QStringLiteral("groupId"), groupId },
            { QStringLiteral("status"), step.status },
            { QStringLiteral("progress"), step.progress },
            { QStringLiteral("errorCode"), failed ? 1 : 0 },
            { QStringLiteral("errorTips"), failed ? QStringLiteral("fileNotExists") : QString() } };
        // Built now and not when the timer fires, so later changes to the model do not show in the
        // events.
        const NuboIpcFrame frame = transferEvent(QString::fromLatin1(step.type), item);
        const QString shown = QStringLiteral("%1 %2 status %3")
                                  .arg(QLatin1String(step.type), taskId)
                                  .arg(step.status);
        QTimer::singleShot(delay, this, [this, frame, shown] {
            // Asked when the timer fires, so a host that subscribes after the task began still
            // gets the remaining steps. One subscriber is enough for the event to go to all
            // clients.
            if (transferSubscribers.isEmpty())
                return;
            writeLog(QStringLiteral("transfer: %1").arg(shown));
            broadcast(frame);
        });
    }
}
