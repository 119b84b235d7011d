#pragma once

#include "ui/kleastformdlg.h"

// Least form: shows the invite parameters; the full dialog replaces it. Deletes itself on close.
class KInviteMemberDlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    explicit KInviteMemberDlg(QWidget *parent);
    ~KInviteMemberDlg() override;

    // The count is replaced only while the stored one is greater than 0.
    void setParams(const QString &fileId, const QString &linkGroupId, const QString &folderName,
        const QString &folderId, int count);
    int count() const { return memberCount; }

private slots:
    void onVerificationFinish();
    void onCloseDlg();

protected:
    QStringList extraLines() const override;

private:
    QString fileId;
    QString linkGroupId;
    QString folderName;
    QString folderId;
    int memberCount = 1;
};
