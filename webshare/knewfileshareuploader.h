#pragma once

#include "core/ksharefileinfo.h"
#include "nuboipc/nuboipcrecords.h"

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// Least form: lets the share dialog open at once, without an upload; the full uploader
// replaces it.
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

    QSize dialogSize;
    KShareFileInfo fileInfo;
    QPointer<QWidget> ownerWindow;
    bool finished = false;
};
