#pragma once

#include "core/ksharefileinfo.h"
#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"
#include "ui/ksharecommondlg.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class KCreateShareFolderJsHandler;

// The web dialog in which the user creates a share folder: plainly inside a parent folder, or
// (mode 8) as the target of the files the host selected, which the dialog then sends into the
// new folder one at a time while it stays hidden, and closes when the send ends.
class KCreateShareFolderDlg : public KShareCommonDlg
{
    Q_OBJECT

public:
    enum {
        SendFilesMode = 8,
    };

    KCreateShareFolderDlg(QWidget *parent, const KShareFileInfo &record);
    ~KCreateShareFolderDlg() override;

    // Also sets the window title that goes with the mode.
    void setMode(int mode);
    int mode() const { return dialogMode; }
    void setNseInfo(const QString &parentId, const QString &groupId, const QString &hwnd);
    QString nseParentId() const { return nseParent; }
    QString nseGroupId() const { return nseGroup; }
    QString nseHwnd() const { return nseWindow; }

    // Copies the records (the caller keeps its own); ignored while a send runs, so that the
    // running send keeps its queue.
    void setSendFiles(const QList<KShareFileInfo *> &files);
    KShareFileInfo firstFile() const { return firstSendFile; }
    int totalFileCount() const { return totalFiles; }
    int cloudFileCount() const { return cloudFiles; }
    bool isSending() const { return sending; }

    QString currentPageUrl() const { return currentUrl; }
    // The page's own address: taken only when it has a host or is a local file.
    bool setCurrentPageUrl(const QString &url);
    KCreateShareFolderJsHandler *jsHandler() const { return bridge; }

    int showDlg() override;
    QString errorPagePath() override;
    void init() override;
    QString pageUrl() override;

    // Written directly by the opener.
    QString parentId = QStringLiteral("0");
    QString source = QStringLiteral("test");
    QString name;
    QString templateData;
    // Display path of the parent folder; the dialog does not read it.
    QString path;

public slots:
    void onCloseDlg(const QString &action, const QString &id);
    void onShareFolderUpload();
    void onRetry();
    void moveWindowToScreenCenter();
    void onHanldShareFolderInfoResult();
    void onGetShareFolderInfoFinished(bool ok, QString callId, GetCloudFileInfoResult result);
    void onCopyToShareFolderFinished(bool ok, QString callId, NuboIpcResult result);
    void onLocalFileUploadFinished(bool ok, QString callId, CreateFileResult result);

private:
    struct PendingCopy
    {
        KShareFileInfo file;
        QString errorText;
    };

    QString trackingAction() const;
    QString trackingFrom() const;
    void resetSendRecord();
    void sendNextFile();
    void onFolderInfoFailed();
    void onUploadFailed();
    void onCopyFailed(const QString &errorText);
    void onFileSendFinished();
    void finishSend();
    void showSendFailure(int failedCount);
    void showLimitBubble(const QString &limitType, const KShareFileInfo &file);
    void sendHasBeenSentRequest();
    void jumpToShareFolder(const QString &message);

    KCreateShareFolderJsHandler *bridge = nullptr;
    int dialogMode = 0;
    QString currentUrl;
    QString nseParent;
    QString nseGroup;
    QString nseWindow;

    QList<QSharedPointer<KShareFileInfo>> sendQueue;
    QList<KShareFileInfo> uploadedFiles;
    QList<KShareFileInfo> copiedFiles;
    KShareFileInfo firstSendFile;
    int totalFiles = 0;
    int cloudFiles = 0;
    int folderInfoRetries = 0;
    int uploadFailures = 0;
    int copyFailures = 0;
    // What reached the folder, in send order: only these are reported as sent.
    QList<KShareFileInfo> arrivedUploads;
    QList<KShareFileInfo> arrivedCopies;
    // The failed copies in send order with their error words; the first one decides the notice.
    QList<PendingCopy> failedCopies;
    // One file goes at a time: the one whose upload or copy is awaited.
    KShareFileInfo fileInFlight;
    bool sending = false;
    KAwaitedCall folderInfoCall { QStringLiteral("getCloudFileInfo"), this };
    KAwaitedCall uploadCall { QStringLiteral("createFile"), this };
    KAwaitedCall copyCall { QStringLiteral("operationFile"), this };
};
