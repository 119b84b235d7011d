/*
 * Passes the template page's calls to its dialog, by signal or by writing the dialog's public
 * fields. A creation runs in two steps: createLinkFolder sends the request and the reply stores
 * the folder in the dialog, then createFolderShareFinished stores the page's texts and emits
 * sigShareFolderCreated. The getters read what the opener wrote into the dialog and leave the
 * result untouched once it is gone.
 */
#include "foldershare/ksharefoldertmpldlgjsapi.h"

#include "core/stringhelpers.h"
#include "foldershare/ksharefoldertmpldlg.h"
#include "foldershare/sharefolderpagecalls.h"
#include "ipc/kusersecureidentityservice.h"

KShareFolderTmplDlgJsApi::KShareFolderTmplDlgJsApi(
    KxWebViewJsApiRunner *runner, KShareFolderTmplDlg *dialog)
    : KShareFolderPageJsApi(runner)
    , dialog(dialog)
{
    connect(
        &createCall, &KAwaitedCall::lost, this, &KShareFolderTmplDlgJsApi::onCreateLinkFolderLost);
}

void KShareFolderTmplDlgJsApi::setDlgSize(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    emit sigChangeDlgSize(
        args.value(QStringLiteral("width")).toInt(), args.value(QStringLiteral("height")).toInt());
}

void KShareFolderTmplDlgJsApi::moveDlgToCenter(KxWebViewJSContext &)
{
    emit sigMoveDlgToCenter();
}

void KShareFolderTmplDlgJsApi::createLinkFolder(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    // Kept in a member because the reply, or its loss, is answered later and must name the same
    // type.
    type = args.value(QStringLiteral("type")).toString();
    if (!dialog)
        return;
    sendCreateLinkFolder(
        createCall, dialog->parentId, args.value(QStringLiteral("folderName")).toString(), this);
    // The invite page gets its own words for the type: template becomes moban and create becomes
    // blank. Another value leaves the dialog's type as it was.
    if (type == QLatin1String("template"))
        dialog->type = QStringLiteral("moban");
    else if (type == QLatin1String("create"))
        dialog->type = QStringLiteral("blank");
}

void KShareFolderTmplDlgJsApi::createFolderShareFinished(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    if (!dialog || args.value(QStringLiteral("result")).toString() != QLatin1String("ok"))
        return;
    // These fields must be written before the signal, whose handler may read mobanId at once for
    // the invite page.
    dialog->msg = args.value(QStringLiteral("msg")).toString();
    dialog->msgToastType = args.value(QStringLiteral("msgToastType")).toString();
    dialog->mobanId = args.value(QStringLiteral("moban_id")).toString();
    emit sigShareFolderCreated();
}

void KShareFolderTmplDlgJsApi::getSource(KxWebViewJSContext &context)
{
    if (dialog)
        context.result()["source"] = qStringToUtf8(dialog->source);
}

void KShareFolderTmplDlgJsApi::getName(KxWebViewJSContext &context)
{
    if (dialog)
        context.result()["name"] = qStringToUtf8(dialog->name);
}

void KShareFolderTmplDlgJsApi::getTemplateData(KxWebViewJSContext &context)
{
    if (dialog)
        context.result()["templateData"] = qStringToUtf8(dialog->templateData);
}

void KShareFolderTmplDlgJsApi::closeWidget(KxWebViewJSContext &)
{
    emit sigCloseWidget();
}

void KShareFolderTmplDlgJsApi::getIdentityState(KxWebViewJSContext &context)
{
    context.result()["identityState"] = KUserSecureIdentityService::instance()->state();
}

void KShareFolderTmplDlgJsApi::onCreateLinkFolderFinishes(
    bool ok, QString callId, NuboIpcResult result)
{
    // take comes first in the test so that the awaited call sees the reply even when the dialog is
    // gone.
    if (!createCall.take(ok, callId) || !dialog)
        return;
    // Works on a copy of the dialog's record; a failed reply leaves the copy unchanged, so writing
    // it back alters nothing.
    KCreatedFolderInfo folder = dialog->createdFolder();
    const QString answer = createLinkFolderAnswer(result, folder, type, true);
    dialog->setCreatedFolder(folder);
    callbackToJS(QStringLiteral("createLinkFolderFinished"), answer, true);
}

void KShareFolderTmplDlgJsApi::onCreateLinkFolderLost()
{
    callbackToJS(
        QStringLiteral("createLinkFolderFinished"), createLinkFolderLostAnswer(type, true), true);
}
