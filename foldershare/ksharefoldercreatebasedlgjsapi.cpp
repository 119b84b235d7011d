/*
 * Carries a folder creation from the page's request to the opened folder. createLinkFolder sends
 * the request, and its reply or loss is reported to the page as createLinkFolderFinished. The page
 * then calls createFolderShareFinished, which goes through finishCreation: the dialog hides, a
 * timer leads to onOpenNewShareFolder and the dialog closes. The record in created links these
 * steps, since an empty folderId stops both the opening and the invite.
 */
#include "foldershare/ksharefoldercreatebasedlgjsapi.h"

#include "core/loginreaders.h"
#include "core/stringhelpers.h"
#include "foldershare/dpiscaledsize.h"
#include "foldershare/ksharefoldercreatebasedlg.h"
#include "foldershare/sharefolderpagecalls.h"

#include <QTimer>

namespace {

const int openFolderDelayMs = 200;

} // namespace

KShareFolderCreateBaseDlgJsApi::KShareFolderCreateBaseDlgJsApi(
    KxWebViewJsApiRunner *runner, KShareFolderCreateBaseDlg *dialog)
    : KShareFolderPageJsApi(runner)
    , dialog(dialog)
{
    // A lost call still has to end in an answer, or the page would never hear
    // createLinkFolderFinished for that request.
    connect(&createCall, &KAwaitedCall::lost, this,
        &KShareFolderCreateBaseDlgJsApi::onCreateLinkFolderLost);
}

void KShareFolderCreateBaseDlgJsApi::setDlgSize(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    setDpiScaledFixedSize(dialog, args.value(QStringLiteral("width")).toInt(),
        args.value(QStringLiteral("height")).toInt());
}

void KShareFolderCreateBaseDlgJsApi::moveDlgToCenter(KxWebViewJSContext &)
{
    if (dialog)
        dialog->moveWindowToScreenCenter();
}

void KShareFolderCreateBaseDlgJsApi::createLinkFolder(KxWebViewJSContext &context)
{
    if (!dialog)
        return;
    // The reply comes back to this object through the slot name onCreateLinkFolderFinishes, so
    // that slot must keep its name.
    sendCreateLinkFolder(createCall, dialog->parentId,
        parseContextArgs(context).value(QStringLiteral("folderName")).toString(), this);
}

void KShareFolderCreateBaseDlgJsApi::createFolderShareFinished(KxWebViewJSContext &context)
{
    finishCreation(context, false);
}

void KShareFolderCreateBaseDlgJsApi::getIdentityState(KxWebViewJSContext &context)
{
    // The page is never told of an unverified user; the opener's identity gate guards the invite.
    context.result()["identityState"] = true;
}

void KShareFolderCreateBaseDlgJsApi::showIdentityDlg(KxWebViewJSContext &)
{
    emit sigShowIdentityDlg();
}

void KShareFolderCreateBaseDlgJsApi::onCreateLinkFolderFinishes(
    bool ok, QString callId, NuboIpcResult result)
{
    if (!createCall.take(ok, callId))
        return;
    // Fills created only when the result is ok; after a failed reply it keeps its former value.
    const QString answer = createLinkFolderAnswer(result, created, QString(), false);
    callbackToJS(QStringLiteral("createLinkFolderFinished"), answer, true);
}

void KShareFolderCreateBaseDlgJsApi::onCreateLinkFolderLost()
{
    callbackToJS(QStringLiteral("createLinkFolderFinished"),
        createLinkFolderLostAnswer(QString(), false), true);
}

void KShareFolderCreateBaseDlgJsApi::onOpenNewShareFolder()
{
    // A folder the cloud process never created is not opened.
    if (dialog && !created.folderId.isEmpty()) {
        sendOpenNewShareFolder(
            { { "path", qStringToUtf8(createdFolderPath(dialog->path, created)) },
                { "pathId", qStringToUtf8(createdFolderPathId(dialog->pathId, created)) },
                { "userId", qStringToUtf8(currentUserId()) },
                { "linkgroupid", qStringToUtf8(created.linkGroupId) },
                { "name", qStringToUtf8(created.name) }, { "msg", qStringToUtf8(msg) },
                { "msgToastType", qStringToUtf8(msgToastType) } });
    }
    // Runs even when no folder was opened, because finishCreation has already hidden the dialog.
    if (dialog)
        dialog->close();
}

void KShareFolderCreateBaseDlgJsApi::finishCreation(KxWebViewJSContext &context, bool invite)
{
    const QVariantMap args = parseContextArgs(context);
    // The texts are copied out now because onOpenNewShareFolder runs later, without the context.
    msg = args.value(QStringLiteral("msg")).toString();
    msgToastType = args.value(QStringLiteral("msgToastType")).toString();
    if (dialog)
        dialog->hide();
    // With this object as context, the timer's call is dropped if the bridge is destroyed within
    // the 200 ms.
    QTimer::singleShot(
        openFolderDelayMs, this, &KShareFolderCreateBaseDlgJsApi::onOpenNewShareFolder);
    // Runs before the return to the event loop, so the invite is requested ahead of the folder
    // opening.
    if (invite)
        showInviteMemberPage();
}

bool KShareFolderCreateBaseDlgJsApi::pageInvite(KxWebViewJSContext &context)
{
    return parseContextArgs(context).value(QStringLiteral("invite")).toBool();
}

void KShareFolderCreateBaseDlgJsApi::showInviteMemberPage()
{
    if (created.folderId.isEmpty())
        return;
    emit sigInviteMember(created,
        { { QStringLiteral("process"), QStringLiteral("create") },
            { QStringLiteral("source"), QString() }, { QStringLiteral("type"), QString() },
            { QStringLiteral("moban_id"), QString() } });
}
