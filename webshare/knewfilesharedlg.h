#pragma once

#include "ipc/kfiledownloadprocessmonitor.h"
#include "nuboipc/nuboipcrecords.h"
#include "ui/ksharecommondlg.h"
#include "zeqlite/kxwebviewtypes.h"

#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QElapsedTimer>
#include <QVariantMap>

class KCreateEnterpriseDlg;
class KPermissionDlg;
class KSelectContactDlg;
class MarloJsHandler;

// The web share dialog of one document: shows the main share page with the "clientAPI" bridge,
// opens the page's sub-dialogs in its place, locates the document when the page asks (its
// folder, the host window that holds it, or the cloud disk after a download), relays transfer
// notifications to the page and reports its load and close telemetry.
class KNewFileShareDlg : public KShareCommonDlg
{
    Q_OBJECT
public:
    KNewFileShareDlg(QWidget *parent, const KShareFileInfo &record);
    ~KNewFileShareDlg() override;

    QSize sizeHint() const override;
    int showDlg() override;
    void init() override;
    QString pageUrl() override;

    void setDlgSize(const QSize &size);
    void setIsSharedFile(bool shared);
    bool isSharedFile() const { return sharedFile; }

signals:
    void sigNotifyToWeb(QString eventName, QString json);

private slots:
    void onCloseDlg();
    void onShowPermissionDlg();
    void onClosePermissionDlg();
    void onShowContactsDlg();
    void onCloseContactDlg();
    void onShowCreateEnterpriseDlg(QVariantMap params);
    void onCloseCreateEnterpriseDlg();
    void onOpenFileLocation(QString fileId, QString groupId);
    void onUpdateFileInfo(KShareFileInfo record);
    void onGetCloudFileInfoFinished(QString callId, QString fileId, QString groupId);
    void onFileDownTaskFinished(bool ok, QString callId, KRpcResponse reply);
    void onSubscribeTransNotifyResult(bool ok);
    void onFileTransEvent(int type, QString data);
    void onFileTransEnd(int code, QString text);
    void onBrowserCreated();
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void onLoadError(const QString &url, const QString &errorText, int errorCode, bool &handled);
    void onWebViewAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination status);

private:
    void updateFileMetadata();
    void notifyOpenFileLocationFinished(int resultCode, bool local, const QString &errorTips);
    bool activateOriginalWindow(const QString &extData);
    void postLoadEvent(const QString &process, qint64 elapsed, bool success, const QString &error);
    // Places the child centred under this dialog's top edge and hides this dialog.
    void placeChildAndHide(KShareCommonDlg *child);
    // Brings this dialog back at the child's place and refreshes the page.
    void returnFromChild(KShareCommonDlg *child);
    void connectChild(KShareCommonDlg *child, const char *backSlot);

    MarloJsHandler *jsHandler = nullptr;
    QSharedPointer<KSelectContactDlg> contactDlg;
    QSharedPointer<KPermissionDlg> permissionDlg;
    QSharedPointer<KCreateEnterpriseDlg> createEnterpriseDlg;
    bool sharedFile = false;
    QString fileDownTaskCallId;
    QString cloudFileInfoCallId;
    KFileDownloadProcessMonitor transMonitor;
    // Monotonic, so that a load across midnight is timed right.
    QElapsedTimer loadClock;
    QString loadProcess;
};
