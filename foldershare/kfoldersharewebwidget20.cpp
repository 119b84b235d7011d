/*
 * Connects the web page of the folder-share dialog to the dialog itself. The load result,
 * render-process crashes, window messages and close requests are handed straight on to the dialog,
 * while requests made by the page reach it through the signals of the handler built in
 * createJsApi. The dialog is held in a QPointer, which turns null once the dialog is destroyed, so
 * each forwarding method tests it before the call.
 */
#include "foldershare/kfoldersharewebwidget20.h"

#include "foldershare/kfoldersharedlg20.h"
#include "foldershare/kfoldersharejshandler20.h"
#include "foldershare/sharefolderpagecalls.h"
#include "zeqlite/kxcommonloadingwidget.h"
#include "zeqlite/kxwebviewcontainer.h"

KFolderShareWebWidget20::KFolderShareWebWidget20(KFolderShareDlg20 *dialog)
    : KxCommonWebWidget(dialog)
    , dialog(dialog)
{ }

void KFolderShareWebWidget20::showPage()
{
    showWebView();
}

void KFolderShareWebWidget20::onLoadedFinished(bool ok)
{
    if (dialog)
        dialog->onLoadedFinished(ok);
}

void KFolderShareWebWidget20::onCefRenderProcAbnormalTerminate(int exitCode)
{
    if (dialog)
        dialog->onCefRenderProcAbnormalTerminate(exitCode);
}

void KFolderShareWebWidget20::onCefWidgetWinMessage(
    unsigned int window, unsigned int message, unsigned int key, unsigned int extra)
{
    if (dialog)
        dialog->onCefWidgetWinMessage(window, message, key, extra);
}

QObject *KFolderShareWebWidget20::createJsApi()
{
    // Owned by this widget (the base deletes it), so it gets no Qt parent.
    auto *handler = new KFolderShareJsHandler20(webViewContainer(), dialog);
    // Without a dialog there is nothing to connect, but the caller still gets a handler.
    if (!dialog)
        return handler;
    // The SIGNAL and SLOT strings are matched at run time: a renamed signal or slot, or a changed
    // parameter list, still compiles and only leaves the connection unmade.
    connect(handler, SIGNAL(webPageInitialed()), dialog, SLOT(showWebWidget()));
    connect(handler, SIGNAL(sigCloseShareDlg(const QString &, const QString &)), dialog,
        SLOT(onCloseDlg(const QString &, const QString &)));
    connect(handler, SIGNAL(sigShareFolderUpload(QString, QString)), dialog,
        SLOT(onShareFolderUpload(QString, QString)));
    connect(handler, SIGNAL(sigRetry()), dialog, SLOT(onRetry()));
    connect(handler, SIGNAL(sigMoveDlgToCenter()), dialog, SLOT(moveWindowToScreenCenter()));
    connect(handler, SIGNAL(sigTransferOwnerSuccess()), dialog, SLOT(OnTransferOwnerSuccess()));
    connect(handler, SIGNAL(sigTranferOwnerFailed(const QString &)), dialog,
        SLOT(OnTransferOwnerFailed(const QString &)));
    return handler;
}

QString KFolderShareWebWidget20::errorPageUrl()
{
    return KFolderShareDlg20::errorPagePath();
}

QWidget *KFolderShareWebWidget20::createLoadingWidget()
{
    return new KxCommonLoadingWidget(this, QStringLiteral("res:/res/marlo/gif/loading.gif"));
}

void KFolderShareWebWidget20::initWebView()
{
    KxCommonWebWidget::initWebView();
    updateUserInfoCookie();
    connectRenderProcessCrash(this);
}

void KFolderShareWebWidget20::closeWindow(CloseReason reason)
{
    Q_UNUSED(reason);
    if (dialog)
        dialog->close();
}
