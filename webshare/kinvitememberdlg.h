#pragma once

#include "ui/ksharecommondlg.h"

class MarloJsHandler;

// Asks the cloud process to refresh the share folder's member panel; nothing is awaited.
void refreshMemberPanel(const QString &linkGroupId);

// The share-folder page that adds members by way of a file of the folder ("invite_byfile").
// Hidden while the user verifies the identity and shown again when that ends. Closing through
// the page asks the cloud process to refresh the folder's member panel. Deletes itself on close.
class KInviteMemberDlg : public KShareCommonDlg
{
    Q_OBJECT
public:
    explicit KInviteMemberDlg(QWidget *parent);
    ~KInviteMemberDlg() override;

    QSize sizeHint() const override;
    void init() override;
    QString pageUrl() override;

    // The count is replaced only while the stored one is greater than 0.
    void setParams(const QString &fileId, const QString &linkGroupId, const QString &folderName,
        const QString &folderId, int count);
    int count() const { return memberCount; }
    MarloJsHandler *bridge() const { return jsHandler; }

private slots:
    void onVerificationFinish();
    void onCloseDlg();

private:
    MarloJsHandler *jsHandler = nullptr;
    QString fileId;
    QString linkGroupId;
    QString folderName;
    QString folderId;
    qint32 memberCount = 1;
};
