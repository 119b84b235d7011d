/*
 * Turns calls from the web page into dialog signals, dialog updates or a cloud request. Quick
 * answers go into the call's context; the result of creating a folder is sent later through
 * callbackToJS. setDialog has to run first, because the methods that read or change the dialog
 * return without doing so while the pointer is null. createLinkFolder starts createCall, and then
 * either the reply slot or the lost slot reports to the page under one callback name.
 */
#include "foldershare/kcreatesharefolderjshandler.h"

#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/stringhelpers.h"
#include "core/uihelpers.h"
#include "foldershare/kcreatesharefolderdlg.h"
#include "foldershare/sharefolderpagecalls.h"
#include "ipc/knuboipcclient.h"
#include "zeqlite/kxjsapieventhandler.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <string>

#include "nubo_types.h"

namespace { } // namespace

KCreateShareFolderJsHandler::KCreateShareFolderJsHandler(KxWebViewContainer *container)
    : KxWebViewAsynJSObject(container, container)
{
    connect(&createCall, &KAwaitedCall::lost, this,
        &KCreateShareFolderJsHandler::onCreateLinkFolderLost);
}

KCreateShareFolderJsHandler::~KCreateShareFolderJsHandler() = default;

void KCreateShareFolderJsHandler::setDialog(KCreateShareFolderDlg *owner)
{
    dialog = owner;
}

void KCreateShareFolderJsHandler::setDlgSize(KxWebViewJSContext &context)
{
    // A width or height that is missing or not a number becomes 0 in the signal. Nothing is
    // filtered here, so the receiver has to cope with 0.
    const QVariantMap args = parseContextArgs(context, true);
    emit sigChangeDlgSize(
        args.value(QStringLiteral("width")).toInt(), args.value(QStringLiteral("height")).toInt());
}

void KCreateShareFolderJsHandler::closeDlg(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context, true);
    // The two-argument overload is emitted even when the page left out both values; they then
    // arrive as empty strings.
    emit sigCloseShareDlg(args.value(QStringLiteral("actionType")).toString(),
        args.value(QStringLiteral("id")).toString());
}

void KCreateShareFolderJsHandler::shareFolderUpload(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context, true);
    // A missing "succeed" reads as false, so only an explicit success from the page changes the
    // dialog's folder.
    if (!args.value(QStringLiteral("succeed")).toBool() || !dialog)
        return;
    // The folder of a send under way stays the one its files go to.
    if (dialog->isSending())
        return;
    KShareFileInfo folder;
    folder.fileName = args.value(QStringLiteral("name")).toString();
    folder.fileId = args.value(QStringLiteral("folderid")).toString();
    folder.groupId = args.value(QStringLiteral("groupid")).toString();
    folder.linkGroupId = args.value(QStringLiteral("linkgroupid")).toString();
    // The record is stored before the signal goes out, so a directly connected slot already finds
    // the new folder in the dialog.
    dialog->setFileInfo(folder);
    emit sigShareFolderUpload();
}

void KCreateShareFolderJsHandler::feedBack(KxWebViewJSContext &)
{
    openFeedbackPage(QStringLiteral("marlo"));
}

void KCreateShareFolderJsHandler::retry(KxWebViewJSContext &)
{
    emit sigRetry();
}

void KCreateShareFolderJsHandler::moveDlgToCenter(KxWebViewJSContext &)
{
    emit sigMoveDlgToCenter();
}

void KCreateShareFolderJsHandler::getErrorMsg(KxWebViewJSContext &context)
{
    // Without a dialog the key is absent from the answer, not present with an empty text. The
    // getters below behave the same way.
    if (dialog)
        context.result()["msgtext"] = qStringToUtf8(dialog->errorMsg());
}

void KCreateShareFolderJsHandler::getSource(KxWebViewJSContext &context)
{
    if (dialog)
        context.result()["source"] = qStringToUtf8(dialog->source);
}

void KCreateShareFolderJsHandler::getName(KxWebViewJSContext &context)
{
    if (dialog)
        context.result()["name"] = qStringToUtf8(dialog->name);
}

void KCreateShareFolderJsHandler::setCurrentUrl(KxWebViewJSContext &context)
{
    if (dialog)
        dialog->setCurrentPageUrl(
            parseContextArgs(context, true).value(QStringLiteral("url")).toString());
}

void KCreateShareFolderJsHandler::getAssociatedFileInfo(KxWebViewJSContext &context)
{
    if (!dialog || dialog->mode() != KCreateShareFolderDlg::SendFilesMode)
        return;
    const KShareFileInfo first = dialog->firstFile();
    Json::Value result(Json::objectValue);
    // Icon and name come from the first file alone, while the count is the dialog's total, so one
    // entry on the page can stand for several files.
    result["fileIcon"]
        = fileIconDataUrl(first.fileName, first.filePath, first.appName).toStdString();
    result["fileName"] = qStringToUtf8(first.fileName);
    result["fileCount"] = dialog->totalFileCount();
    context.result()["result"] = result;
}

void KCreateShareFolderJsHandler::createLinkFolder(KxWebViewJSContext &context)
{
    const QString folderName
        = parseContextArgs(context, true).value(QStringLiteral("folderName")).toString();
    // An empty name is answered at once through the context and no request is started, so
    // createLinkFolderFinished does not follow.
    if (folderName.isEmpty()) {
        context.result()["errormsg"] = "folderName is empty";
        return;
    }
    if (!dialog)
        return;
    orvix::nubo::NuboIpcArg arg;
    arg.method = "createLinkFolder";
    arg.argMap = { { "userId", qStringToUtf8(currentUserId()) }, { "groupid", std::string() },
        { "parentId", qStringToUtf8(dialog->parentId) }, { "name", qStringToUtf8(folderName) } };
    // The lambda holds arg by reference, and arg lives only until this method returns. It may
    // therefore run only inside start and must not be kept for a later attempt.
    createCall.start([this, &arg] {
        return KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("nuboIpcCall"),
            QGenericArgument("NuboIpcArg", &arg), this,
            QStringLiteral("onCreateLinkFolderFinishes"));
    });
}

void KCreateShareFolderJsHandler::onCreateLinkFolderFinishes(
    bool ok, QString callId, NuboIpcResult result)
{
    // A reply that take refuses is dropped before its content is read, and the page hears nothing
    // from this slot.
    if (!createCall.take(ok, callId))
        return;
    const QString outcome = mapText(result.result, "result");
    QJsonObject answer { { QStringLiteral("result"), outcome } };
    // With "ok" the page gets result, folderid, groupid, linkgroupid and name. Any other outcome,
    // an empty one included, gives just result and msg.
    if (outcome == QLatin1String("ok")) {
        for (const char *key : { "folderid", "groupid", "linkgroupid", "name" })
            answer.insert(QLatin1String(key), mapText(result.result, key));
    } else {
        answer.insert(QStringLiteral("msg"), mapText(result.result, "msg"));
    }
    callbackToJS(QStringLiteral("createLinkFolderFinished"),
        QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)), true);
}

// Ends the page's wait when no usable reply came: it calls the same page function as a real reply,
// so one handler there covers both cases.
void KCreateShareFolderJsHandler::onCreateLinkFolderLost()
{
    callbackToJS(QStringLiteral("createLinkFolderFinished"),
        createLinkFolderLostAnswer(QString(), false), true);
}

void KCreateShareFolderJsHandler::pushVipChanged()
{
    // Without an event handler the notice is dropped, not queued for later.
    if (KxJSApiEventHandler *events = eventHandler())
        events->dispatchEvent(
            QStringLiteral("vipInfoChangedListener"), QStringLiteral("{\"result\":true}"));
}

void KCreateShareFolderJsHandler::onVipInfoChanged(QVariantMap)
{
    // The map's content is not passed on; the page learns only that something changed.
    pushVipChanged();
}

void KCreateShareFolderJsHandler::onCloudSrvEventNotify(QString event)
{
    // A second route to the same page event. Other event names are ignored, and notices arriving
    // by both routes are not merged.
    if (event == QLatin1String("vipInfoChanged"))
        pushVipChanged();
}
