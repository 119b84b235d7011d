/*
 * Decides whether a document must be saved to the cloud before sharing, and carries that save
 * through. startUploadCheck either finishes at once with the record as it stands, or asks for the
 * roaming mode, whose answer or loss leads to finish or promptUpload. The prompt opens the cloud's
 * save dialog, and its result arrives in onUploadLocalFileFinished. From there the record goes out
 * by signal, the editors are told to switch, or the work ends with neither. Each ending schedules
 * the object's deletion, so callers must not keep a plain pointer to it.
 */
#include "webshare/knewfileshareuploader.h"

#include "core/hostapphelpers.h"
#include "core/loginreaders.h"
#include "core/stringhelpers.h"
#include "ipc/knuboipcclient.h"
#include "ui/kit/kitnotices.h"
#include "webshare/websharelog.h"
#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kxloggerlite.h"

#include <QFileInfo>
#include <QGenericArgument>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QWidget>

#include "nubo_types.h"

namespace {

using webshare::logTag;

const int errorToast = 1;

// These values are passed to the save dialog request as they stand, so they must not be
// renumbered.
enum UploadScene {
    SceneNonCloudFile = 1,
    SceneNewFile = 3,
};

// Read on the first uploader of the process and kept.
bool manualUploadEnabled()
{
    static const bool enabled = [] {
        // The user scope of "Corvane"/"Vuviro" lives under the host home like the other stores.
        QSettings settings(win::hostHomeFile(QStringLiteral("settings/user/Corvane/Vuviro.ini")),
            QSettings::IniFormat);
        // A missing key counts as enabled, so manual upload is off only where the setting says so.
        return settings.value(QStringLiteral("6.0/plugins/marlo/enableManualUpload"), true)
            .toBool();
    }();
    return enabled;
}

// The editors read the action's texts as UTF-8, whatever the local code page.
} // namespace

KNewFileShareUploader::KNewFileShareUploader(
    QObject *parent, QWidget *owner, const KShareFileInfo &record, QSize dialogSize)
    : QObject(parent)
    , dialogSize(dialogSize)
    , fileInfo(record)
    , ownerWindow(owner)
{
    connect(&roamingModeCall, &KAwaitedCall::lost, this, &KNewFileShareUploader::onRoamingModeLost);
    saveToCloudCall.setWaitsOnUser(true);
    // No save dialog will come, or its process went: no result either, so the uploader ends.
    connect(&saveToCloudCall, &KAwaitedCall::lost, this, [this](KAwaitedCall::End end) {
        KxLoggerLite::writeError(logTag,
            QStringLiteral("KNewFileShareUploader: no save-to-cloud result will come: %1")
                .arg(KAwaitedCall::endText(end)));
        deleteLater();
    });
}

KNewFileShareUploader::~KNewFileShareUploader()
{
    if (ownsHiddenOwner && ownerWindow)
        delete ownerWindow.data();
}

void KNewFileShareUploader::finish()
{
    emit sigFileUploadFinished(fileInfo, dialogSize);
    // Deletion waits for the event loop, so the member functions still on the stack can return
    // first.
    deleteLater();
}

void KNewFileShareUploader::startUploadCheck()
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    // Any one of these conditions skips the upload and hands the record on unchanged. The order
    // matters: the setting is read, and then kept, only when a client exists and the record asks
    // for manual upload.
    if (!client || !fileInfo.manualUpload || !manualUploadEnabled()
        || fileInfo.sharePageType == QLatin1String("sendPhone")) {
        finish();
        return;
    }
    KCloudSvrProxy *account = client->cloudSvr();
    if (!account) {
        // Without an account object there is nobody to ask for the mode, so the user is prompted
        // instead of assuming automatic upload.
        promptUpload();
        return;
    }
    // The reply finds its slot by the name given as text, so renaming onGetRoamingMode means
    // changing this string too.
    roamingModeCall.start([this, account] {
        return account->asyncCall(QStringLiteral("getRoamingMode"), QStringList(), this,
            QStringLiteral("onGetRoamingMode"));
    });
}

void KNewFileShareUploader::onRoamingModeLost(KAwaitedCall::End end)
{
    KxLoggerLite::writeInfo(logTag,
        QStringLiteral("KNewFileShareUploader: no roaming mode from the cloud (%1), the login "
                       "record's is used")
            .arg(KAwaitedCall::endText(end)));
    // The same decision as in onGetRoamingMode, taken from the stored login record, so a lost
    // reply does not leave the share hanging.
    if (isAutoRoamingMode())
        finish();
    else
        promptUpload();
}

void KNewFileShareUploader::onGetRoamingMode(bool ok, QString callId, KRpcResponse reply)
{
    // The success flag is not read: a failed reply carries no roaming mode and prompts.
    if (!roamingModeCall.take(ok, callId))
        return;
    // Case is ignored: "Auto" finishes without a prompt. An absent value reads as an empty string
    // and prompts.
    if (reply.values.value(QStringLiteral("roamingmode")).toLower() == QLatin1String("auto"))
        finish();
    else
        promptUpload();
}

void KNewFileShareUploader::promptUpload()
{
    // A new document has no file on disk and belongs to an editor, giving scene 3. A file found on
    // disk gives scene 1, and so does a missing file when the application is not an editor.
    const bool newDocument
        = !QFileInfo(fileInfo.filePath).isFile() && isVuviroEditorApp(fileInfo.appName);
    uploadLocalFile(newDocument ? SceneNewFile : SceneNonCloudFile);
}

void KNewFileShareUploader::uploadLocalFile(int scene)
{
    if (!ownerWindow) {
        auto *hidden = new QWidget(nullptr);
        hidden->setFixedSize(0, 0);
        hidden->hide();
        ownerWindow = hidden;
        ownsHiddenOwner = true;
    }
    const QString reportFunction = scene == SceneNewFile ? QStringLiteral("newfile_share")
                                                         : QStringLiteral("noncloud_share");
    // An appName of "abc" gives "share:abc"; an empty one gives plain "share", without a trailing
    // colon.
    const QString reportClick = fileInfo.appName.isEmpty()
        ? QStringLiteral("share")
        : QStringLiteral("share:") + fileInfo.appName;
    const QString title = tr("Please save the document to Orvix Cloud Space");
    const QString subTitle = tr("Documents saved to the cloud can create document links, share "
                                "them with others or edit them together.");
    const QString uploadText = tr("After uploading, you can open the cloud document and share it "
                                  "with others or edit it together.");
    // The lambda takes the local texts by reference, so it may run only while this function is
    // still active. The result slot is again named as text.
    saveToCloudCall.start([&] {
        return KNuboIpcClient::instance()->showSaveToCloudDlg(ownerWindow.data(), scene,
            fileInfo.appName, fileInfo.tabId, QString(), QString(), fileInfo.filePath, false, 1,
            true, title, subTitle, uploadText, QString(), reportFunction, reportClick, this,
            QStringLiteral("onUploadLocalFileFinished"), fileInfo.extData);
    });
}

void KNewFileShareUploader::onUploadLocalFileFinished(QString result)
{
    // The result came through the window channel; the request's own wait is over.
    saveToCloudCall.abandon();
    // Scheduled up front so that every return below ends the uploader. The members stay usable
    // until control is back in the event loop.
    deleteLater();
    if (result.isEmpty())
        return;
    // Text that does not parse gives an empty object. Its result then reads as 0, which looks like
    // success, and the empty fileId check further down is what stops it.
    const QByteArray json = QByteArray::fromBase64(result.toUtf8());
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const int saveResult = object.value(QStringLiteral("result")).toVariant().toInt();
    if (saveResult != 0) {
        showSaveRefused(saveResult, object.value(QStringLiteral("msg")).toString());
        return;
    }
    // Going through QVariant accepts an id sent as a JSON number as well: 12345 becomes "12345",
    // where QJsonValue's own toString would give an empty string.
    const QString fileId = object.value(QStringLiteral("fileId")).toVariant().toString();
    const QString filePath = object.value(QStringLiteral("filePath")).toVariant().toString();
    const QString cachePath = object.value(QStringLiteral("cachePath")).toVariant().toString();
    // filePath is merely required to be present; the path handed on in the record is taken from
    // cloudPath.
    if (fileId.isEmpty() || filePath.isEmpty())
        return;
    // The file on disk is open in an editor, so the editors are asked to move to the cloud copy
    // and sigFileUploadFinished is not emitted.
    if (QFileInfo(fileInfo.filePath).isFile() && isVuviroEditorApp(fileInfo.appName)) {
        switchToCloudDoc(fileInfo.filePath, fileId, cachePath);
        return;
    }
    fileInfo.fileId = fileId;
    const QString fileName = object.value(QStringLiteral("fileName")).toVariant().toString();
    // An empty name or cloud path leaves the record's earlier value in place, so the receiver does
    // not lose what was known before the save.
    if (!fileName.isEmpty())
        fileInfo.fileName = fileName;
    const QString cloudPath = object.value(QStringLiteral("cloudPath")).toVariant().toString();
    if (!cloudPath.isEmpty())
        fileInfo.filePath = cloudPath;
    emit sigFileUploadFinished(fileInfo, dialogSize);
}

void KNewFileShareUploader::showSaveRefused(int saveResult, const QString &message)
{
    KxLoggerLite::writeError(logTag,
        QStringLiteral("KNewFileShareUploader: the cloud did not save %1: result %2 %3")
            .arg(fileInfo.filePath)
            .arg(saveResult)
            .arg(message));
    // No share dialog opens; without a word the share would seem to do nothing.
    const QString text = message == QLatin1String("fileNotExists")
        ? tr("The document cannot be shared: it was not found on this computer.")
        : tr("The document could not be saved to the cloud.");
    // The cloud's raw message goes to the log, while the user sees one of two translated texts,
    // chosen by whether the message is exactly "fileNotExists".
    showToast(errorToast, text, 0, 0);
}

void KNewFileShareUploader::switchToCloudDoc(
    const QString &filePath, const QString &fileId, const QString &cachePath)
{
    KNuboIpcClient *client = KNuboIpcClient::instance();
    if (!client)
        return;
    orvix::nubo::NotifyActionsMapArg arg;
    arg.nActionType = 1;
    arg.mapArgs = {
        { "actionName", qStringToUtf8(QStringLiteral("SwitchToCloudDoc")) },
        { "tabId", qStringToUtf8(fileInfo.tabId) },
        { "filePath", qStringToUtf8(filePath) },
        { "fileId", qStringToUtf8(fileId) },
        { "appName", qStringToUtf8(fileInfo.appName) },
        { "cachePath", qStringToUtf8(cachePath) },
    };
    // As with other QGenericArgument calls, arg must outlive this statement. No receiver or slot
    // is given, so the uploader's end does not depend on the editors' answer.
    client->asyncCallEx(QStringLiteral("notifyAllClientActionsMap"),
        QGenericArgument("NotifyActionsMapArg", &arg), nullptr, QString());
}
