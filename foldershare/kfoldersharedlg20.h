#pragma once

#include "core/ksharefileinfo.h"
#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"

#include <QDialog>
#include <QString>

class KFolderShareWebWidget20;
class KLiteShadowBorderToFramelessWindow;
class KxWebViewContainer;

// The web dialog of every folder-share request: sharing a folder, its invite settings,
// inviting members, stopping the share, the online folder page and the transfer of ownership.
// It shows one folder page in a web widget, gives the page its bridge, and turns what the page
// reports into requests to the cloud process. It ends with finished(0) once, however it closes.
class KFolderShareDlg20 : public QDialog
{
    Q_OBJECT

public:
    // The page types, equal to the opener's request codes.
    enum FolderSharePageType {
        PageShare = 0,
        PageInviteSetting = 1,
        PageInvite = 2,
        PageStopShare = 3,
        PageOnlineFolder = 6,
        PageTransferOwner = 11,
    };

    KFolderShareDlg20(QWidget *parent, const KShareFileInfo &folder);
    ~KFolderShareDlg20() override;

    QSize sizeHint() const override;

    KShareFileInfo fileInfo() const { return folder; }
    void setFileInfo(const KShareFileInfo &record);

    void setPageType(int type);
    int pageType() const { return page; }
    void setCancelShareInfo(const QString &positionName, bool show);
    void setNseInfo(const QString &parentId, const QString &groupId, const QString &hwnd);
    // In unscaled pixels; remembered for a retry of the page.
    void setDlgSize(int width, int height);
    QSize dlgSize() const { return QSize(fixedWidth, fixedHeight); }
    void queryCloudFileInfo();
    QString buildPageUrl() const;
    void setReportParams(const QString &process, const QString &type, const QString &mobanId,
        const QString &groupId, const QString &reportSourceText);

    void refreshAttributePanel(const QString &groupId, const QString &action);
    void jumpToCloudFolder();

    // The web widget's loads: the first one and later ones. Pages that are neither local pages
    // of the module nor pages of the cloud services are not loaded.
    void init(const QString &url, const QString &windowName, bool showLoading, int jsApiFlag = 0);
    void reload(const QString &url, const QString &windowName);
    // The page address last given to init or reload.
    QString loadedUrl() const { return lastUrl; }

    KxWebViewContainer *webViewContainer() const;
    KFolderShareWebWidget20 *webWidget() const { return web; }

    QString cancelSharePositionName() const { return cancelShareText; }
    bool showSharingCanceledDlg() const { return showCanceledDlg; }
    QString cloudPath() const { return folderCloudPath; }
    QString cloudIdPath() const { return folderCloudIdPath; }
    int crashReloadCount() const { return crashReloads; }

    static QString errorPagePath();

    // Written directly by the opener.
    QString source;
    QString name;
    // The page parameters, in order: process, type, template id, group id, source.
    QString reportProcess;
    QString reportType;
    QString reportMobanId;
    QString reportGroupId;
    QString reportSource;

public slots:
    void onLoadedFinished(bool ok);
    void onCefRenderProcAbnormalTerminate(int exitCode);
    void showWebWidget();
    void onCloseDlg(const QString &actionType, const QString &id);
    void onShareFolderUpload(QString type, QString linkGroupId);
    void onRetry();
    void moveWindowToScreenCenter();
    void onLoginStatusChange();
    void OnTransferOwnerSuccess();
    void OnTransferOwnerFailed(const QString &message);
    void onGetCloudFileInfoFinished(bool ok, QString callId, GetCloudFileInfoResult result);
    void onGetCloudFileInfo(bool ok, QString callId, KRpcResponse reply);
    void onCefWidgetWinMessage(
        unsigned int window, unsigned int message, unsigned int key, unsigned int extra);

public:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void toast(int kind, const QString &text);
    // The folder's cloud paths are not known: the jump to the cloud folder stays off.
    void onCloudFileInfoFailed();
    void onFolderLookupFailed();

    KShareFileInfo folder;
    int crashReloads = 0;
    int page = PageInvite;
    QString nseParentId;
    QString nseGroupId;
    QString nseHwnd;
    int fixedWidth = 0;
    int fixedHeight = 0;
    QString cancelShareText;
    bool showCanceledDlg = false;
    QString folderCloudPath;
    QString folderCloudIdPath;
    QString lastUrl;
    bool ended = false;
    KFolderShareWebWidget20 *web = nullptr;
    KLiteShadowBorderToFramelessWindow *shadow = nullptr;
    KAwaitedCall cloudInfoCall { QStringLiteral("getCloudFileInfo"), this };
    // The skycrate jump's look-up of the folder's parent.
    KAwaitedCall folderLookupCall { QStringLiteral("getFileInfoByFileId"), this };
};
