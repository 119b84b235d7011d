#pragma once

#include "foldershare/kcreatedfolderinfo.h"
#include "foldershare/ksharefolderpagejsapi.h"
#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"

#include <QMap>
#include <QPointer>

class KShareFolderCreateBaseDlg;

// The bridge of the share-folder creation pages: sizing, the folder's creation through the
// cloud process, the end of the page's work, login and identity queries, retry. Its subclasses
// decide whether the invite page follows. Dialog-bound methods do nothing once the dialog is gone.
class KShareFolderCreateBaseDlgJsApi : public KShareFolderPageJsApi
{
    Q_OBJECT
public:
    KShareFolderCreateBaseDlgJsApi(KxWebViewJsApiRunner *runner, KShareFolderCreateBaseDlg *dialog);

    KCreatedFolderInfo createdFolder() const { return created; }

signals:
    void sigInviteMember(KCreatedFolderInfo folder, QMap<QString, QString> params);
    void sigShowIdentityDlg();

public slots:
    void setDlgSize(KxWebViewJSContext &context);
    void moveDlgToCenter(KxWebViewJSContext &context);
    void createLinkFolder(KxWebViewJSContext &context);
    void createFolderShareFinished(KxWebViewJSContext &context);
    void getIdentityState(KxWebViewJSContext &context);
    void showIdentityDlg(KxWebViewJSContext &context);

    void onCreateLinkFolderFinishes(bool ok, QString callId, NuboIpcResult result);
    void onOpenNewShareFolder();

protected:
    // Stores the page's texts, hides the dialog, opens the folder 200 ms later and, when
    // invite is set, asks for the invite page at once.
    void finishCreation(KxWebViewJSContext &context, bool invite);
    [[nodiscard]] static bool pageInvite(KxWebViewJSContext &context);

private:
    void showInviteMemberPage();
    void onCreateLinkFolderLost();

    QPointer<KShareFolderCreateBaseDlg> dialog;
    KCreatedFolderInfo created;
    QString msg;
    QString msgToastType;
    KAwaitedCall createCall { QStringLiteral("createLinkFolder"), this };
};
