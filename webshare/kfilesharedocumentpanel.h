#pragma once

#include "core/ksharefileinfo.h"
#include "ipc/kawaitedcall.h"
#include "ipc/kfiledownloadprocessmonitor.h"
#include "nuboipc/nuboipcrecords.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class KCreateEnterpriseDlg;
class KPermissionDlg;
class KSelectContactDlg;
class KShareCommonDlg;
class MarloJsHandler;

// What a web share dialog does for its document once the share page runs, whichever way the
// dialog was made: opens the page's sub-dialogs in the dialog's place and brings it back,
// locates the document when the page asks (its folder, the host window that holds it, or the
// cloud disk after a download), relays transfer notifications to the page and times the page's
// load for telemetry. Owned by the dialog, it lives and dies with it.
class KFileShareDocumentPanel : public QObject
{
    Q_OBJECT
public:
    // loadVersion: the "load_version" the dialog's telemetry carries.
    KFileShareDocumentPanel(KShareCommonDlg *dialog, const QString &loadVersion);
    // The transfer monitor ends its subscription, then the sub-dialogs go.
    ~KFileShareDocumentPanel() override;

    // Hands the page's bridge the record and ties the page's requests to this panel; the
    // dialog's close request comes back as sigCloseRequested.
    void attachBridge(MarloJsHandler *bridge);
    MarloJsHandler *bridge() const { return jsHandler; }

    bool isSharedFile() const { return sharedFile; }
    void setSharedFile(bool shared) { sharedFile = shared; }
    // The main share page's address for the dialog's record.
    QString mainPageUrl() const;

    // Runs the dialog's show and, for an office host whose exec() returned only because the
    // dialog was hidden for a sub-dialog, waits on until the dialog ends; gives its result.
    int showUntilEnded(const std::function<int()> &show);

    // Gives the sub-dialogs made so far a new record.
    void updateSubDialogs(const KShareFileInfo &record);
    // The next document must not inherit this one's pending answers.
    void forgetPendingAnswers();

    // Monotonic, so that a load across midnight is timed right.
    void startLoadClock() { loadClock.start(); }
    qint64 loadElapsed() const { return loadClock.isValid() ? loadClock.elapsed() : 0; }

    static void postEvent(const QString &name, const QHash<QString, QString> &fields);
    void postOpenEvent() const;
    void postLoadEvent(
        const QString &process, qint64 elapsed, bool success, const QString &error) const;

signals:
    void sigNotifyToWeb(QString eventName, QString json);
    // The page or one of its sub-dialogs asks to end the share dialog.
    void sigCloseRequested();

public slots:
    void onFileTransEvent(int type, QString data);
    void onLoadError(const QString &url, const QString &errorText, int errorCode, bool &handled);

private slots:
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
    void onFileTransEnd(int code, QString text);

private:
    KShareFileInfo record() const;
    void notifyOpenFileLocationFinished(int resultCode, bool local, const QString &errorTips);
    bool activateOriginalWindow(const QString &extData) const;
    // Opens the child in the dialog's place, created and connected on first use.
    template <typename Dialog>
    Dialog *openChild(QSharedPointer<Dialog> &child, void (KFileShareDocumentPanel::*backSlot)());
    // Brings the dialog back at the child's place and refreshes the page.
    void comeBackFrom(KShareCommonDlg *child);

    KShareCommonDlg *const dialog;
    const QString loadVersion;
    MarloJsHandler *jsHandler = nullptr;
    QSharedPointer<KSelectContactDlg> contactDlg;
    QSharedPointer<KPermissionDlg> permissionDlg;
    QSharedPointer<KCreateEnterpriseDlg> enterpriseDlg;
    bool sharedFile = false;
    // The locating chain's requests; the page is told its end whatever way it ends.
    KAwaitedCall fileDownTaskCall { QStringLiteral("startFileDownTask"), this };
    KAwaitedCall cloudFileInfoCall { QStringLiteral("getCloudFileInfo"), this };
    KFileDownloadProcessMonitor transMonitor;
    QElapsedTimer loadClock;
};
