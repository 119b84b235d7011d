#pragma once

#include "ui/ksharecommondlg.h"

class MarloJsHandler;

// The share-folder page that tells the user a document has been sent to a share folder.
// Closing through the page asks the cloud process to refresh the folder's member panel; it stays
// hidden after an identity verification. Deletes itself on close.
class KSentToShareFolderDlg : public KShareCommonDlg
{
    Q_OBJECT
public:
    explicit KSentToShareFolderDlg(QWidget *parent);
    ~KSentToShareFolderDlg() override;

    QSize sizeHint() const override;
    void init() override;
    QString pageUrl() override;

    void setParams(const QString &fileId, const QString &linkGroupId, const QString &fileName,
        const QString &title);
    MarloJsHandler *bridge() const { return jsHandler; }

private slots:
    void onCloseDlg();

private:
    MarloJsHandler *jsHandler = nullptr;
    QString fileId;
    QString linkGroupId;
    QString fileName;
    QString title;
};
