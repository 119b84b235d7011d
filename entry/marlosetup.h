#pragma once

#include "core/ksharefileinfo.h"
#include "foldershare/kcreatedfolderinfo.h"
#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <map>
#include <optional>
#include <string>

class KCreateShareFolderDlg;
class KFolderShareDlg20;
class KInviteMemberDlg;
class KNewFileShareDlg;
class KPreloadFileShareDlg;
class KSendFileItem;
class KSentToShareFolderDlg;
class KShareFolderCreateBaseDlg;
class KShareFolderCreateAndInviteDlg;
class KShareFolderTemplateSubTypeDlg;
class KShareFolderTmplDlg;
class QDialog;
class QWidget;

// The process-wide object behind the exports: it keeps the one pending request, waits for the
// user's login and, where the cloud service demands it, a verified identity, and then opens the
// dialog that the request names. A later request overwrites an earlier one that still waits.
class MarloSetUp : public QObject
{
    Q_OBJECT
public:
    enum RequestKind {
        FileKind = 1,
        FolderKind = 2,
    };

    enum RequestCode {
        ShareCode = 0,
        FolderSettingCode = 1,
        InviteMemberCode = 2,
        CancelShareCode = 3,
        CreateShareFolderCode = 4,
        ShareFolderTemplateCode = 5,
        ManageMemberCode = 6,
        InviteAfterCreateCode = 7,
        SendFileCode = 8,
        CreateAndInviteCode = 9,
        TemplateSubtypeCode = 10,
        TransferOwnerCode = 11,
        SentToShareFolderCode = 12,
    };

    static MarloSetUp *instance();
    void init();

    // Requests of the exports; each answers 0 once the request is stored.
    int requestFileShare(QWidget *parent, const QString &fileId, const QString &fileName,
        const QString &filePath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
        bool firstShowSetting, qint64 tabId, const QString &defaultSuffix, bool manualUpload,
        const QString &source, const QString &sharePageType, const QString &extData);
    int requestFolderShare(QWidget *parent, const QString &groupId, const QString &fileId,
        const QString &folderName, const QString &folderPath, const QString &appName,
        qint64 fileSize, qint64 lastModifyTime, bool firstShowSetting, qint64 tabId);
    int requestFolderShare20(QWidget *parent, const QString &fileId, const QString &groupId,
        const QString &linkGroupId, const QString &folderName, const QString &folderPath,
        const QString &appName);
    int requestFolderShare20Plus(QWidget *parent, const QString &fileId, const QString &groupId,
        const QString &linkGroupId, const QString &folderName, const QString &folderPath,
        const QString &appName, QMap<QString, QString> params, const QString &type);
    // The form the share-folder pages call with the folder they have just created.
    int requestFolderShare20Plus(quintptr window, const KCreatedFolderInfo &folder,
        const QString &name, const QString &appName, const QMap<QString, QString> &params,
        const QString &type);
    void setCancelShareInfo(const QString &text, bool showCanceled);
    int requestCancelShareFolder(QWidget *parent, const QString &fileId, const QString &groupId,
        const QString &folderName, const QString &appName);
    int requestTransferShareFolderOwner(QWidget *parent, const QString &fileId,
        const QString &linkGroupId, const QString &folderName, bool flag, const QString &source,
        const QString &appName);
    int requestCreateShareFolder(QWidget *parent, const QString &parentId, const QString &source,
        const QString &templateData);
    // Without a showCreate value the template page keeps the create entry as it was.
    int requestShareFolderTemplate(QWidget *parent, const QString &parentId, const QString &source,
        const QString &parentPath, const QString &parentPathId, const QString &templateData,
        std::optional<bool> showCreate);
    int requestSendFileDlg(QWidget *parent, const std::map<std::string, std::string> &params);
    void requestSendFile(const std::map<std::string, std::string> &params);
    int requestCreateAndInvite(QWidget *parent, const QString &first, const QString &second,
        int width, int height, const QString &third, const QString &fourth);
    int requestTemplateSubtype(QWidget *parent, const QString &first, const QString &second,
        const QString &third, const QString &fourth, const QString &fifth);
    int requestHasBeenSentToShareFolder(const QString &fileId, const QString &linkGroupId,
        const QString &fileName, const QString &title);
    int requestInviteMember(QWidget *window, const QString &fileId, const QString &linkGroupId,
        const QString &folderName, const QString &folderId, int count);
    int setName(const QString &name);
    int setNseExtraParam(
        const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd);
    int showIdentityVerifyDialog(QWidget *parent, const QString &appName, const QString &scene);
    void createPreloadShareDlg(QWidget *parent);

    // The records of the pending request.
    void makeShareFileInfo(KShareFileInfo &out);
    void makeSendFileInfos(QList<KShareFileInfo *> &out);

    RequestKind requestKind() const { return kind; }
    RequestCode requestCode() const { return code; }
    bool isRequestPending() const { return pending; }
    bool requestFirstShowSetting() const { return firstShowSetting; }
    bool isWaitingForIdentity() const { return identityWait; }
    bool isWaitingForLogin() const { return loginRequested; }

    bool addMobileDeviceEmergencySwitch() const;
    bool crossAccountTransferEnabled() const;
    QString appName() const { return hostAppName; }
    static QString bizSrcFromEntry(const QString &appName, const QString &source);
    bool identitySceneGate();

    // Where the network-error toast of a failed identity query goes; (0, 0) lets the toast
    // centre itself.
    QPoint identityErrorToastPosition() const;

    void showDlgByRequest();
    void createFolderShareDlg20();

private slots:
    void onLoginStatusReady();
    void onNuboIpcLoginStatusChange();
    void onIdentityStateUpdated();
    void onIdentityStateError();
    void onVerificationFinish();
    void onIdentityTimeOut();
    void OnDelayShowSentToShareFolderDlgTimeout();
    // The share-folder pages ask for the invite page of the folder they have just created.
    void onPageInviteMember(KCreatedFolderInfo folder, QMap<QString, QString> params);
    void onPageShowIdentityDlg();
    void onFileUploadFinished(const KShareFileInfo &record, const QSize &size);
    void onSupportNewShare(bool supported);
    void onGetLinkInfo(bool ok, QString callId, GetLinkInfoResult result);
    void onGetFileIdByFilePath(bool ok, QString callId, GetFileIdByFilePathResult result);
    void onNewShareDlgClosed();
    void onPreloadShareDlgClosed(bool killed);
    void onDlg20Closed();
    void onShareDlgClosed();
    void onThriftSocketConnected();
    void onGetNuboVersionFinished(const QString &callId, const QString &version);
    void onDelayGetNuboVersion();
    void onFpcCfgInited(qlonglong value);

private:
    MarloSetUp();
    ~MarloSetUp() override;
    void setHostAppName(const QString &name);

    void fpcCfgInit();
    void loadFpcAddMobileDevice();
    void loadFpcCrossAccountTransfer();
    void loadFpcSwitch(int dataId, const QString &key, const QString &operation,
        const QString &errorText, const QString &valueText, bool &target);

    // A new request stops the document lookups of the one it replaces.
    void beginRequest(RequestKind newKind, RequestCode newCode, QWidget *parent);
    void setFolderRecord(const QString &fileId, const QString &groupId, const QString &linkGroupId,
        const QString &folderName, const QString &folderPath, const QString &appName);
    // The fields every record of the request carries, whatever document it names.
    void fillRequestFields(KShareFileInfo &out) const;
    void finishRequest();
    void nameCaller();
    void askLogin();
    // The login change came and the user is still not logged in: the request ends, told.
    void endRequestWithoutLogin();
    void onFileIdLost();
    void onLinkInfoLost();
    // The set-up object's network-error toast, placed as the identity error's.
    void showNetworkToast();
    bool isOfficeHost() const;
    void clearSendFiles();

    int openClassicShareDlg(bool infocFlag);
    void openFolderShareDlg20();
    int openFolderSharingDlg(bool infocFlag, const QPoint &position);
    void openFolderShareConfirmDlg();
    void openCreateShareFolderDlg();
    void openSendFileDlg();
    void openShareFolderTmplDlg();
    void connectCreationPage(KShareFolderCreateBaseDlg *dialog);
    void showNewShareDlg(const QSize &size);
    KNewFileShareDlg *createNewFileShareDlg(
        QWidget *parent, const KShareFileInfo &record, const QSize &size);
    KPreloadFileShareDlg *takePreloadShareDlg(
        QWidget *parent, const KShareFileInfo &record, const QSize &size);
    // The preloaded dialog when preload is on and one is at hand, else a new web share dialog.
    void openShareDlgForRecord(const KShareFileInfo &record, const QSize &size);
    // A dialog that is not open yet: the preloaded one when preload is on and one is at hand.
    void openFreshShareDlg(
        const KShareFileInfo &record, const QSize &size, bool preload, const QString *pageType);
    // The folder page dialogs take the pending request's window and creation fields.
    template <class Dialog> void passFolderRequest(Dialog *dialog) const;
    void requestLinkInfo();
    bool isPreloadEnabled(const KShareFileInfo &record);
    bool isNewShare() const;
    int showClassicDialog(QDialog *dialog);

    bool initialized = false;
    bool pending = false;
    bool loginRequested = false;
    bool versionAnswered = false;
    bool loginRetryArmed = false;
    QString nseParentId;
    QString nseGroupId;
    QString nseHwnd;
    QList<KSendFileItem *> sendFiles;
    // The host window may go away while its request waits.
    QPointer<QWidget> parentWidget;
    QString fileId;
    QString fileName;
    QString filePath;
    QString hostAppName;
    QString defaultSuffix;
    QString source;
    QString name;
    QString templateData;
    bool showCreate = false;
    qint64 fileSize = 0;
    qint64 lastModifyTime = 0;
    bool firstShowSetting = false;
    bool manualUpload = false;
    bool extraFlag = false;
    qint64 tabId = 0;
    QString sharePageType;
    QString parentId = QStringLiteral("0");
    QString parentPath;
    QString parentPathId;
    QString extData;
    QString modalConnectName;
    bool identityWait = false;
    QTimer identityTimer;
    RequestKind kind = FileKind;
    RequestCode code = ShareCode;
    QString groupId;
    QString linkGroupId;

    QMap<QString, QPointer<KNewFileShareDlg>> newShareDlgsById;
    QMap<QString, QPointer<KNewFileShareDlg>> newShareDlgsByPath;
    QMap<QString, QPointer<KPreloadFileShareDlg>> preloadDlgsById;
    QMap<QString, QPointer<KPreloadFileShareDlg>> preloadDlgsByPath;
    QMap<QString, QPointer<KFolderShareDlg20>> folderDlgs20;
    QPointer<QDialog> classicDlg;
    QPointer<KInviteMemberDlg> inviteDlg;
    QPointer<KCreateShareFolderDlg> createFolderDlg;
    QPointer<KShareFolderTmplDlg> tmplDlg;
    QPointer<KCreateShareFolderDlg> sendFileDlg;
    QPointer<KShareFolderCreateAndInviteDlg> createInviteDlg;
    QPointer<KShareFolderTemplateSubTypeDlg> subtypeDlg;
    QPointer<KSentToShareFolderDlg> sentDlg;
    QTimer sentDlgTimer;
    QString cancelShareText;
    bool showSharingCanceled = false;

    // The document road's lookups; a new request abandons them.
    KAwaitedCall fileIdCall { QStringLiteral("getFileIdByFilePath"), this };
    KAwaitedCall linkInfoCall { QStringLiteral("getLinkInfo"), this };
};
