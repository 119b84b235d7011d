/*
 * Slots taking a KxWebViewJSContext serve the page, which passes its arguments and gets direct
 * answers through that object; the other public slots take cloud notices and the reply to the
 * folder request.
 */
#pragma once

#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"
#include "zeqlite/kxwebviewasynjsobject.h"
#include "zeqlite/kxwebviewjscontext.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class KCreateShareFolderDlg;
class KxWebViewContainer;

// The page bridge "clientAPI" of the share-folder creation page: window requests become
// signals for the dialog, the folder is created through the cloud process, and the dialog's
// values are read back for the page.
class KCreateShareFolderJsHandler : public KxWebViewAsynJSObject
{
    Q_OBJECT

public:
    explicit KCreateShareFolderJsHandler(KxWebViewContainer *container);
    ~KCreateShareFolderJsHandler() override;

    // The handler does not take ownership of the dialog.
    void setDialog(KCreateShareFolderDlg *dialog);

signals:
    void sigChangeDlgSize(int width, int height);
    // Three overloads share this name, so a connect by member pointer has to pick one, for
    // instance with QOverload. closeDlg emits this one.
    void sigCloseShareDlg(const QString &actionType, const QString &id);
    void sigCloseShareDlg(const QString &actionType);
    void sigCloseShareDlg();
    void sigShareFolderUpload();
    void sigRetry();
    void sigMoveDlgToCenter();

public slots:
    void setDlgSize(KxWebViewJSContext &context);
    void closeDlg(KxWebViewJSContext &context);
    void shareFolderUpload(KxWebViewJSContext &context);
    void feedBack(KxWebViewJSContext &context);
    void retry(KxWebViewJSContext &context);
    void moveDlgToCenter(KxWebViewJSContext &context);
    void getErrorMsg(KxWebViewJSContext &context);
    void getSource(KxWebViewJSContext &context);
    void getName(KxWebViewJSContext &context);
    void setCurrentUrl(KxWebViewJSContext &context);
    void getAssociatedFileInfo(KxWebViewJSContext &context);
    void createLinkFolder(KxWebViewJSContext &context);

    void onVipInfoChanged(QVariantMap info);
    void onCloudSrvEventNotify(QString event);
    // createLinkFolder names this slot as text, so a rename here also needs a change there, which
    // the compiler will not ask for.
    void onCreateLinkFolderFinishes(bool ok, QString callId, NuboIpcResult result);

private:
    void pushVipChanged();
    void onCreateLinkFolderLost();

    // Becomes null by itself when the dialog is destroyed, so a page call that comes late meets a
    // null check, not a dangling pointer.
    QPointer<KCreateShareFolderDlg> dialog;
    KAwaitedCall createCall { QStringLiteral("createLinkFolder"), this };
};
