#pragma once

#include "core/ksharefileinfo.h"
#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"
#include "zeqlite/kxwebviewasynjsobject.h"
#include "zeqlite/kxwebviewjscontext.h"

#include <QJsonObject>
#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>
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

    // The bridge's waits; 0 keeps the shipped value. A cloud request without a reply within
    // replyTimeoutMs ends as timed out (the poll asks again on its next tick); an upload whose
    // state the cloud has not told for noProgressLimitMs has failed.
    struct Timing
    {
        int pollIntervalMs = 0;
        int replyTimeoutMs = 0;
        int noProgressLimitMs = 0;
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
    // The page reported that its preload finished.
    void sigPreloadFinished();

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
    // Sends "getRoamingFileStateEx" for the record's path; the call id, empty when not sent.
    QString sendRoamingFileStateQuery();
    // The state reply that answers the page's document data.
    void answerFileDataFromState(bool ok, const NuboIpcResult &result);
    void onFileDataLost(KAwaitedCall::End end, int notSentError, const QString &notSentText);
    void startPolling();
    void stopPolling();
    void failUpload();
    // The cloud holds the upload as done: done with its file id, failed without one.
    void endUpload(const QString &fileId);
    void onPollLost(KAwaitedCall::End end);
    // The state query joins its fields with "|", so a path holding one cannot be asked about.
    void failUnqueryablePath();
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
    // Each request of the device and transfer kinds waits on its own: several may be in flight.
    void sendTransferRequest(KxWebViewJSContext &context, const QString &method,
        const QString &source, const QString &replySlot, const KAwaitedCall::Handler &onLost);

    KShareFileInfo fileInfo;
    QTimer statusTimer;
    // The poll's one state query at a time ("getRoamingFileStateEx" or "getFileState").
    KAwaitedCall pollCall { QStringLiteral("upload state"), this };
    // Since the cloud last told the upload's state (or the poll began).
    QElapsedTimer pollProgressClock;
    Timing timing;
    qint32 queuedPollCount = 0;
    KxWebViewJSContext fileDataContext;
    // The state query whose reply answers the page's document data.
    KAwaitedCall fileStateCall { QStringLiteral("getRoamingFileStateEx (document data)"), this };
    // The "getFileInfo" request that answers the page's document data.
    KAwaitedCall fileInfoCall { QStringLiteral("getFileInfo"), this };
    // "uploadRoamingFile" or "wakupUpload", whose reply starts the poll.
    KAwaitedCall uploadCall { QStringLiteral("upload start"), this };
    KAwaitedCall uploadRightNowCall { QStringLiteral("uploadRightNow"), this };
    qint32 uploadRetryBudget = 0;
    QString localDeviceId;
    bool preloadFinished = false;
    // Monotonic, so that a preload across midnight is timed right.
    QElapsedTimer preloadClock;
    bool preloadFailed = false;
};
