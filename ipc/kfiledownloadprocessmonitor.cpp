/*
 * Turns the cloud process's transfer notifications into signals about one tracked transfer. The
 * constructor connects to the event object, and a subscription request then reports its outcome
 * through a signal, whether it is answered or lost. Each notification map is decoded into JSON
 * items, which the current matcher filters; a matching item is passed on whole and then judged by
 * its kind and status. Nothing is followed until setTrackedTask() has set a matcher. The ended
 * flag stops further handling until setTrackedTask() clears it.
 */
#include "ipc/kfiledownloadprocessmonitor.h"

#include "core/loginreaders.h"
#include "core/stringhelpers.h"
#include "ipc/knuboipcclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QUuid>

#include "nubo_types.h"

namespace {

// The notification kinds by their type text; 0 for anything else.
int kindOfType(const QString &type)
{
    if (type == QLatin1String("notifyTransTaskCreation"))
        return 1;
    if (type == QLatin1String("notifyTransFileStateChanged"))
        return 2;
    if (type == QLatin1String("notifyTransFileNeedFresh"))
        return 3;
    if (type == QLatin1String("notifyTransFileActioned"))
        return 4;
    return 0;
}

// The data text is base64 around a JSON object whose "fileInfo" is one object or an array of them.
// Broken base64, broken JSON and array entries that are no objects yield no item, so the caller
// needs no error path.
QList<QJsonObject> itemsOf(const QString &data)
{
    QList<QJsonObject> items;
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return items;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    if (!document.isObject())
        return items;
    const QJsonValue fileInfo = document.object().value(QStringLiteral("fileInfo"));
    if (fileInfo.isObject()) {
        items.append(fileInfo.toObject());
    } else if (fileInfo.isArray()) {
        for (const QJsonValue &entry : fileInfo.toArray()) {
            if (entry.isObject())
                items.append(entry.toObject());
        }
    }
    return items;
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

KFileDownloadProcessMonitor::KFileDownloadProcessMonitor(QObject *parent)
    : QObject(parent)
{
    // String-based connect, because the event object is known here only as a QObject. Without the
    // IPC library there is no event object, and this monitor then gets no notifications, as the
    // connection is tried just here.
    if (KNuboIpcClient *client = KNuboIpcClient::instance()) {
        if (QObject *events = client->ipcEventObject()) {
            connect(events, SIGNAL(signal_notifyActionsMapForReadMessage(QMap<QString, QString>)),
                this, SLOT(onNotifyActionsMapForReadMessage(QMap<QString, QString>)));
        }
    }
    // Not sent, timed out or the cloud gone: the subscription failed. A not-sent end comes on
    // the next turn, so callers that connect after asking still see it.
    connect(&subscribeCall, &KAwaitedCall::lost, this,
        [this] { emit sigSubscribeTransNotifyResult(false); });
}

KFileDownloadProcessMonitor::~KFileDownloadProcessMonitor()
{
    // The unsubscription names no receiver, so no reply is directed at the object being destroyed.
    if (subscribed)
        subscribeTransNotify(false);
}

void KFileDownloadProcessMonitor::subscribe()
{
    subscribeTransNotify(true);
}

// An empty file or group id leaves the previous tracking untouched. An empty task id is allowed:
// items are then matched by file and group until one of them supplies the task id.
void KFileDownloadProcessMonitor::setTrackedTask(
    const QString &fileId, const QString &groupId, const QString &taskId)
{
    if (fileId.isEmpty() || groupId.isEmpty())
        return;
    this->taskId = taskId;
    ended = false;
    matcher = makeMatcher(fileId, groupId, taskId);
}

// For a subscription, true means just that the call was started; its outcome comes with
// sigSubscribeTransNotifyResult. An unsubscription returns true once there is a client, and its
// reply is not awaited.
bool KFileDownloadProcessMonitor::subscribeTransNotify(bool on)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    if (!client)
        return false;
    // Made once and kept, so that the unsubscription carries the same callFrom as the subscription
    // it ends.
    if (callFrom.isEmpty()) {
        callFrom = QStringLiteral("%1_%2").arg(
            QStringLiteral("Marlo"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    orvix::nubo::NuboIpcArg arg;
    arg.nameSpace = std::string();
    arg.method = "subscribeTransNotify";
    arg.argMap = {
        { "userID", qStringToUtf8(currentUserId()) },
        { "taskIDs", "0" },
        { "subscribe", on ? "true" : "false" },
        { "callFrom", qStringToUtf8(callFrom) },
    };
    // Holds a pointer to arg, not a copy, and the lambda below takes it by reference. Both are
    // valid only until this function returns, so the call must be made before then.
    const QGenericArgument generic("NuboIpcArg", &arg);
    if (!on) {
        // Cleared before sending, so the destructor does not unsubscribe a second time.
        subscribed = false;
        client->asyncCallEx(QStringLiteral("nuboIpcCall"), generic, nullptr, QString());
        return true;
    }
    return !subscribeCall
                .start([client, &generic, this] {
                    return client->asyncCallEx(QStringLiteral("nuboIpcCall"), generic, this,
                        QStringLiteral("onSubscribeTransNotifyFinished"));
                })
                .isEmpty();
}

void KFileDownloadProcessMonitor::onSubscribeTransNotifyFinished(
    bool ok, QString callId, NuboIpcResult result)
{
    if (!subscribeCall.take(ok, callId))
        return;
    subscribed = ok && result.code == 0;
    emit sigSubscribeTransNotifyResult(subscribed);
}

void KFileDownloadProcessMonitor::onNotifyActionsMapForReadMessage(QMap<QString, QString> actions)
{
    if (ended || !matcher || !actions.contains(QStringLiteral("type")))
        return;
    const int kind = kindOfType(actions.value(QStringLiteral("type")));
    if (kind == 0)
        return;
    const QPointer<KFileDownloadProcessMonitor> alive(this);
    for (const QJsonObject &item : itemsOf(actions.value(QStringLiteral("data")))) {
        const QString itemTaskId = item.value(QStringLiteral("taskID")).toString();
        const QString itemFileId = item.value(QStringLiteral("fileId")).toString();
        const QString itemGroupId = item.value(QStringLiteral("groupId")).toString();
        const int errorCode = item.value(QStringLiteral("errorCode")).toInt();
        const QString errorTips = item.value(QStringLiteral("errorTips")).toString();
        // The matcher may change within a batch. If the first item supplies task T1, a later item
        // for the same file and group but with task T2 is skipped.
        if (!matcher(itemTaskId, itemFileId, itemGroupId))
            continue;
        emit sigFileTransEvent(
            kind, QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact)));
        // A receiver may close the dialog that owns this monitor.
        if (!alive)
            return;
        const int status = kind == 2 ? item.value(QStringLiteral("status")).toInt() : 0;
        // The one status that ends with outcome 0. Later items of the batch may still raise
        // sigFileTransEvent, but no second end.
        if (kind == 2 && status == 7) {
            taskId.clear();
            if (!ended)
                endTransfer(0, QString(), true);
        } else if (kind == 2 && (status == 1 || status == 5)) {
            if (!ended) {
                // Error 37 becomes outcome 10 and keeps its tips; any other error becomes -1
                // without text. Neither sets ended, so following goes on and a later item can
                // report another end.
                if (errorCode == 37)
                    emit sigFileTransEnd(errorCode - 27, errorTips);
                else
                    emit sigFileTransEnd(-1, QString());
            }
        } else if (kind == 2 && status == 6) {
            // Read before the id is cleared. With a known task the transfer ends for good; without
            // one, -2 is reported but the subscription and the matching by file and group stay.
            const bool tracked = !taskId.isEmpty();
            taskId.clear();
            if (!ended)
                endTransfer(-2, QString(), tracked);
        } else if (kind == 2 && status == 3) {
            if (!ended)
                emit sigFileTransEnd(-3, QString());
        } else if (kind == 1 || kind == 2) {
            // Once ended, a stale item of the same batch must not start following it again.
            if (!ended && taskId.isEmpty() && !itemFileId.isEmpty() && !itemGroupId.isEmpty()) {
                // Narrows the match from file and group to the task. An item without a task id
                // leaves taskId empty, so the next item can still supply it.
                taskId = itemTaskId;
                ended = false;
                matcher = makeMatcher(itemFileId, itemGroupId, itemTaskId);
            }
        }
        // The end signals can destroy this monitor too, and the next pass would read its matcher.
        if (!alive)
            return;
    }
}

KFileDownloadProcessMonitor::Matcher KFileDownloadProcessMonitor::makeMatcher(
    const QString &fileId, const QString &groupId, const QString &taskId)
{
    // Captures copies, so clearing the member taskId does not loosen a matcher already made. Once
    // a task id is known, file and group no longer count.
    return [fileId, groupId, taskId](
               const QString &itemTaskId, const QString &itemFileId, const QString &itemGroupId) {
        if (!taskId.isEmpty())
            return sameText(itemTaskId, taskId);
        return sameText(itemFileId, fileId) && sameText(itemGroupId, groupId);
    };
}

void KFileDownloadProcessMonitor::endTransfer(int outcome, const QString &message, bool cancel)
{
    // State and unsubscription come before the signal, because a receiver may delete this object
    // or track a new task; no member may be touched after the emit.
    ended = cancel;
    if (cancel && subscribed)
        subscribeTransNotify(false);
    emit sigFileTransEnd(outcome, message);
}
