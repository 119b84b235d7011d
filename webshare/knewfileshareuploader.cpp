#include "webshare/knewfileshareuploader.h"

#include <QWidget>

KNewFileShareUploader::KNewFileShareUploader(
    QObject *parent, QWidget *owner, const KShareFileInfo &record, QSize dialogSize)
    : QObject(parent)
    , dialogSize(dialogSize)
    , fileInfo(record)
    , ownerWindow(owner)
{ }

KNewFileShareUploader::~KNewFileShareUploader() = default;

void KNewFileShareUploader::startUploadCheck()
{
    finish();
}

void KNewFileShareUploader::onUploadLocalFileFinished(QString)
{
    finish();
}

void KNewFileShareUploader::onGetRoamingMode(bool, QString, KRpcResponse)
{
    finish();
}

void KNewFileShareUploader::finish()
{
    if (finished)
        return;
    finished = true;
    emit sigFileUploadFinished(fileInfo, dialogSize);
    deleteLater();
}
