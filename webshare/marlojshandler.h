#pragma once

#include "core/ksharefileinfo.h"
#include "nuboipc/nuboipcrecords.h"
#include "zeqlite/kxwebviewasynjsobject.h"
#include "zeqlite/kxwebviewjscontext.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariantMap>

#include <map>
#include <string>

class KxWebViewContainer;
class KxWebViewJsApiRunner;

// The page bridge "clientAPI" of the web share pages and the base of the sub-dialog bridges:
// page methods are the public slots taking the call context; window requests become signals
// for the owning dialog; cloud requests go through the IPC client; events reach the page by
// name through the event handler.
class MarloJsHandler : public KxWebViewAsynJSObject
{
    Q_OBJECT

public:
    explicit MarloJsHandler(KxWebViewContainer *container);
    MarloJsHandler(QObject *parent, KxWebViewJsApiRunner *runner);
    ~MarloJsHandler() override;

    // The bridge's waits. A state poll that got no reply within stateReplyTimeoutMs is dropped
    // and asked again; the page's document data are answered within fileDataTimeoutMs.
    struct Timing
    {
        int pollIntervalMs = 500;
        int stateReplyTimeoutMs = 5000;
        int fileDataTimeoutMs = 15000;
    };
    // Tests shorten the waits; the defaults are the shipped ones.
    void setTiming(const Timing &timing);

    void setFileInfo(const KShareFileInfo &info);
    const KShareFileInfo &currentFileInfo() const { return fileInfo; }

    // Tells the page that a sub-dialog closed.
    void sendRefreshPage();

    // The state fields of a cloud-cache state text ("|"-separated), by name; empty with fewer
    // than 13 fields, the first 13 only with fewer than 25.
    static QMap<QString, QString> parseFileStateText(const QString &text);

    bool isPreloadFinished() const;
    bool needReloadPreload();
    void resetPreloadState();
    void startPreloadTimer();
    // A reused page starts clean: the previous document's upload, poll and pending answer are
    // dropped, and replies still in flight for it are ignored.
    void resetForNewDocument();

signals:
    void sigChangeDlgSize(int width, int height);
    void sigCloseShareDlg();
    void sigBackToLastDlg();
    void sigShowPermissionDlg();
    void sigShowContactsDlg();
    void sigCreateEnterpriseDlg(QVariantMap args);
    void sigOpenFileLocation(QString fileId, QString groupId);
    void sigUpdateFileInfo(KShareFileInfo info);
    void sigHideDlg();

public slots:
    void onNotifyToWeb(QString eventName, QString jsonText);

    void getCurrentSys(KxWebViewJSContext &context);
    void setDlgSize(KxWebViewJSContext &context);
    void getFileData(KxWebViewJSContext &context);
    void jumpFeedbackPage(KxWebViewJSContext &context);
    void closeDlg(KxWebViewJSContext &context);
    void openPayment(KxWebViewJSContext &context);
    void uploadRoamingFile(KxWebViewJSContext &context);
    void setPermission(KxWebViewJSContext &context);
    void selectContacts(KxWebViewJSContext &context);
    void createEnterprise(KxWebViewJSContext &context);
    void getDeviceInfo(KxWebViewJSContext &context);
    void goToTransferRecord(KxWebViewJSContext &context);
    void transferFile(KxWebViewJSContext &context);
    void openFileLocation(KxWebViewJSContext &context);
    void addRefreshPageListener(KxWebViewJSContext &context);
    void getShareFrom(KxWebViewJSContext &context);
    void checkSupportContactEntry(KxWebViewJSContext &context);
    void checkSupportSendToPhoneEntry(KxWebViewJSContext &context);
    void checkFileTypeSupportSendAsFile(KxWebViewJSContext &context);
    void checkSupportFeedbackEntry(KxWebViewJSContext &context);
    void checkSupportCreateEnterpriseEntry(KxWebViewJSContext &context);
    void openCloudDocUrl(KxWebViewJSContext &context);
    void backToLastDlg(KxWebViewJSContext &context);
    void addVipTypeChangeListener(KxWebViewJSContext &context);
    void innerOpenUrl(KxWebViewJSContext &context);
    void getProductVersion(KxWebViewJSContext &context);
    void getNetworkType(KxWebViewJSContext &context);
    void increaseContinueSendBtnClickCount(KxWebViewJSContext &context);
    void getContinueSendBtnClickCount(KxWebViewJSContext &context);
    void isVerified(KxWebViewJSContext &context);
    void showVerifyDlg(KxWebViewJSContext &context);
    void showShareFolderOnDesktop(KxWebViewJSContext &context);
    void getSoftbussDeviceList(KxWebViewJSContext &context);
    void isTransferHelperEnable(KxWebViewJSContext &context);
    void showTransferHelper(KxWebViewJSContext &context);
    void startShareFile(KxWebViewJSContext &context);
    void preloadStatus(KxWebViewJSContext &context);
    void getFpcAddMobileDeviceEmergencySwitch(KxWebViewJSContext &context);
    void isDifferentAccountFileShareEnabled(KxWebViewJSContext &context);
    void showCrossAccountSearchDevicePanel(KxWebViewJSContext &context);

private slots:
    void onUploadRoamingFile(bool ok, QString callId, NuboIpcResult result);
    void onGetCloudFileState(bool ok, QString callId, KRpcResponse reply);
    void onGetRoamingStatusTimeout();
    void onFileDataTimeout();
    void onGetRoamingFileState(bool ok, QString callId, NuboIpcResult result);
    void onGetFileInfo(bool ok, QString callId, KRpcResponse reply);
    void onUploadRightNow(bool ok, QString callId, KRpcResponse reply);
    void onVipInfoChanged(QVariantMap info);
    void onCloudSrvEventNotify(QString event);
    void onUploadCloudFile(bool ok, QString callId, KRpcResponse reply);
    void onGetSoftBussDeviceListCallBack(bool ok, QString callId, NuboIpcResult result);
    void onSendFileByTransferHelperCallBack(bool ok, QString callId, NuboIpcResult result);
    void onCrossAccountSearchDeviceCallBack(bool ok, QString callId, NuboIpcResult result);

private:
    // The values of "uploadState" in "uploadRoamingFileEvent".
    enum UploadState {
        UploadNotStarted = 1,
        UploadRunning = 2,
        UploadQueued = 3,
        UploadDone = 4,
        UploadFailed = 5,
        UploadSizeLimitForMember = 6,
        UploadError32 = 7,
        UploadSizeLimit = 8,
        UploadError18 = 9,
        UploadNoLocalFile = 10,
        UploadTaskNotCreated = 11,
    };

    void wire();
    void pushEvent(const QString &eventName, const QJsonObject &payload);
    void requestFileInfo(const QString &fileId);
    void publishFileData(const QString &fileId, int errorCode, const QString &errorText);
    // The page's document data could not be had: the answer carries no id and the error.
    void publishFileDataFailure(int errorCode, const QString &errorText);
    void requestRoamingFileStateEx();
    void applyRoamingFileId(const std::map<std::string, std::string> &map);
    void startUpload(const QString &operation);
    void requestUploadRoamingFile(const QString &operation);
    void requestCloudFileState();
    // Spends one unit of the failure budget; true while the failure is still to be ignored.
    bool uploadFailureTolerated();
    void mapUploadError(int error, const QString &description);
    void sendUploadState(UploadState state, const QString &fileId = QString(), int progress = 0);
    int clickCountStep(KxWebViewJSContext &context, int increment);
    QString computeShareFrom();
    void sendTransferRequest(KxWebViewJSContext &context, const QString &method,
        const QString &source, const QString &replySlot);

    KShareFileInfo fileInfo;
    QTimer statusTimer;
    QStringList pendingStateCalls;
    // Since the state request in flight was sent.
    QElapsedTimer stateCallClock;
    Timing timing;
    qint32 queuedPollCount = 0;
    KxWebViewJSContext fileDataContext;
    bool fileDataPending = false;
    // The page's document-data call waits at most this long for its answer.
    QTimer fileDataTimer;
    // The "getFileInfo" request that answers the page's document-data call.
    QString fileInfoCallId;
    qint32 uploadRetryBudget = 0;
    QString localDeviceId;
    bool preloadFinished = false;
    // Monotonic, so that a preload across midnight is timed right.
    QElapsedTimer preloadClock;
    bool preloadFailed = false;
    // Requests sent for the current document whose replies may change its record or state.
    QSet<QString> documentCallIds;
};
