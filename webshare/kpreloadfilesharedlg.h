#pragma once

#include "ipc/kfiledownloadprocessmonitor.h"
#include "nuboipc/nuboipcrecords.h"
#include "ui/ksharecommondlg.h"

#include <QElapsedTimer>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>

class KCreateEnterpriseDlg;
class KPermissionDlg;
class KSelectContactDlg;
class MarloJsHandler;
class QCloseEvent;

// The web share dialog built ahead of time: created hidden with an empty record by the dialog
// pool, it gets a container prepared for the share page (and the bridge registered on it) and
// waits until the preload page reports it finished. Shown for a document, it only hands the
// page the record; closed, it goes back to the pool instead of being destroyed.
class KPreloadFileShareDlg : public KShareCommonDlg
{
    Q_OBJECT
public:
    KPreloadFileShareDlg(QWidget *parent, const KShareFileInfo &record);
    ~KPreloadFileShareDlg() override;

    QSize sizeHint() const override;
    // -1 while the page is not ready: nothing is shown.
    int showDlg() override;
    void updateFileInfo(const KShareFileInfo &record) override;
    void init() override;
    QString pageUrl() override;

    void setupBridge();
    // Whether the page finished its preload; reloads a page whose preload failed or hangs.
    bool reloadIfNeeded();
    void notifyShown(bool shown);

    void setDlgSize(const QSize &size);
    void setIsSharedFile(bool shared);
    bool isSharedFile() const { return sharedFile; }
    MarloJsHandler *bridge() const { return jsHandler; }

    // Escape, logout and a sub-dialog's close end the dialog here, without a close event.
    void done(int result) override;

signals:
    void sigNotifyToWeb(QString eventName, QString json);
    // The flag tells whether the page's render process crashed.
    void sigCloseDlg(bool killed);

protected:
    void closeEvent(QCloseEvent *event) override;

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
    void onLoadError(const QString &url, const QString &errorText, int errorCode, bool &handled);

private:
    void connectBridgeSignals();
    // Reports the end of one use to the owner, once per show.
    void reportClose();
    void notifyOpenFileLocationFinished(int resultCode, bool local, const QString &errorTips);
    bool activateOriginalWindow(const QString &extData);
    void placeChildAndHide(KShareCommonDlg *child);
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
    bool firstShowPending = true;
    bool bridgeSetUp = false;
    bool inUse = false;
};
