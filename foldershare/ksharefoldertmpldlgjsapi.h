#pragma once

#include "foldershare/ksharefolderpagejsapi.h"
#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"

#include <QPointer>

class KShareFolderTmplDlg;

// The template home page's bridge: the request's data, the folder's creation through the cloud
// process, the end of the page's work, sizing, retry and close. Every dialog-bound method does
// nothing once the dialog is gone.
class KShareFolderTmplDlgJsApi : public KShareFolderPageJsApi
{
    Q_OBJECT
public:
    KShareFolderTmplDlgJsApi(KxWebViewJsApiRunner *runner, KShareFolderTmplDlg *dialog);

signals:
    void sigChangeDlgSize(int width, int height);
    void sigMoveDlgToCenter();
    void sigShareFolderCreated();
    void sigCloseWidget();

public slots:
    void setDlgSize(KxWebViewJSContext &context);
    void moveDlgToCenter(KxWebViewJSContext &context);
    void createLinkFolder(KxWebViewJSContext &context);
    void createFolderShareFinished(KxWebViewJSContext &context);
    void getSource(KxWebViewJSContext &context);
    void getName(KxWebViewJSContext &context);
    void getTemplateData(KxWebViewJSContext &context);
    void closeWidget(KxWebViewJSContext &context);
    void getIdentityState(KxWebViewJSContext &context);

    void onCreateLinkFolderFinishes(bool ok, QString callId, NuboIpcResult result);

private:
    void onCreateLinkFolderLost();

    QPointer<KShareFolderTmplDlg> dialog;
    QString type;
    KAwaitedCall createCall { QStringLiteral("createLinkFolder"), this };
};
