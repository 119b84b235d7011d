#pragma once

#include "zeqlite/kxcommonjsapi.h"
#include "zeqlite/kxwebviewjscontext.h"

#include <QPointer>
#include <QVariantMap>

class KFolderShareDlg20;

// The bridge of the folder-share page: the page reads the folder's data, sizes, centres,
// reloads and closes the dialog, reports shares and ownership transfers, has the cloud process
// act on the share and opens further host pages. Every dialog-bound method does nothing once
// the dialog is gone.
class KFolderShareJsHandler20 : public KxCommonJsApi
{
    Q_OBJECT

public:
    KFolderShareJsHandler20(KxWebViewJsApiRunner *runner, KFolderShareDlg20 *dialog);

    void fromJSCall(const QString &callText) override;

signals:
    void webPageInitialed();
    void sigCloseShareDlg(const QString &actionType, const QString &id);
    void sigCloseShareDlg(const QString &actionType);
    void sigCloseShareDlg();
    void sigShareFolderUpload(QString type, QString linkGroupId);
    void sigRetry();
    void sigMoveDlgToCenter();
    void sigTransferOwnerSuccess();
    void sigTranferOwnerFailed(const QString &message);

public slots:
    void notifyWebPageInitialed(KxWebViewJSContext &context);
    void setDlgSize(KxWebViewJSContext &context);
    void closeDlg(KxWebViewJSContext &context);
    void shareFolderUpload(KxWebViewJSContext &context);
    void feedBack(KxWebViewJSContext &context);
    void innerOpenUrl(KxWebViewJSContext &context);
    void retry(KxWebViewJSContext &context);
    void moveDlgToCenter(KxWebViewJSContext &context);
    void getSource(KxWebViewJSContext &context);
    void getName(KxWebViewJSContext &context);
    void getIdentityState(KxWebViewJSContext &context);
    // Loads only local pages of the module and pages of the cloud services.
    void reload(KxWebViewJSContext &context);
    void getLocalPageDir(KxWebViewJSContext &context);
    void showInviteMemberDlg(KxWebViewJSContext &context);
    void refreshAttributePanel(KxWebViewJSContext &context);
    void getReportParams(KxWebViewJSContext &context);
    void getCancelShareExtraParam(KxWebViewJSContext &context);
    void getParentFolderPath(KxWebViewJSContext &context);
    void getAppName(KxWebViewJSContext &context);
    void jumpToCloudFolder(KxWebViewJSContext &context);
    void jumpToUpgradeCompanyGroup(KxWebViewJSContext &context);
    void notifyShareAction(KxWebViewJSContext &context);
    // The page's values are percent-encoded into the confirm page's address.
    void showTransferOwnerConfirmDlg(KxWebViewJSContext &context);
    void notifyTransferOwnerSuccess(KxWebViewJSContext &context);
    void notifyTransferOwnerFailed(KxWebViewJSContext &context);

    void onVipInfoChanged(QVariantMap info);
    void onCloudSrvEventNotify(QString name);

private:
    QPointer<KFolderShareDlg20> dialog;
};
