#pragma once

#include "core/ksharefileinfo.h"
#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// Makes sure a document is stored in the cloud before its share dialog opens: decides whether
// an upload is needed, has the cloud process show its save-to-cloud dialog modal to the host
// window, and hands the saved document's cloud identity on; for a document an office editor
// has open from disk it asks the editors to switch to the cloud copy instead. Deletes itself
// when its work ends.
class KNewFileShareUploader : public QObject
{
    Q_OBJECT
public:
    KNewFileShareUploader(
        QObject *parent, QWidget *owner, const KShareFileInfo &record, QSize dialogSize);
    ~KNewFileShareUploader() override;

    void startUploadCheck();

signals:
    void sigFileUploadFinished(KShareFileInfo record, QSize dialogSize);

private slots:
    void onUploadLocalFileFinished(QString result);
    void onGetRoamingMode(bool ok, QString callId, KRpcResponse reply);

private:
    void finish();
    // The road when the cloud told no roaming mode: the login record's decides.
    void onRoamingModeLost(KAwaitedCall::End end);
    void promptUpload();
    void uploadLocalFile(int scene);
    // The cloud refused the save: logged, and the user told that nothing will be shared.
    void showSaveRefused(int saveResult, const QString &message);
    void switchToCloudDoc(const QString &filePath, const QString &fileId, const QString &cachePath);

    QSize dialogSize;
    KShareFileInfo fileInfo;
    bool ownsHiddenOwner = false;
    QPointer<QWidget> ownerWindow;
    KAwaitedCall roamingModeCall { QStringLiteral("getRoamingMode"), this };
    // The save-to-cloud request; its result comes through the modal-window channel, when the
    // user closes the cloud's dialog.
    KAwaitedCall saveToCloudCall { QStringLiteral("showSaveToCloudDlg"), this };
};
