#include "webshare/kinvitememberdlg.h"

#include "ipc/kusersecureidentityservice.h"

KInviteMemberDlg::KInviteMemberDlg(QWidget *parent)
    : KLeastFormDlg(parent, KShareFileInfo(), tr("Add ShareFolder Member"))
{
    setObjectName(QStringLiteral("KInviteMemberDlg"));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(KUserSecureIdentityService::instance(),
        &KUserSecureIdentityService::sigVerificationFinish, this,
        &KInviteMemberDlg::onVerificationFinish);
    refreshText();
}

KInviteMemberDlg::~KInviteMemberDlg() = default;

void KInviteMemberDlg::setParams(const QString &newFileId, const QString &newLinkGroupId,
    const QString &newFolderName, const QString &newFolderId, int newCount)
{
    fileId = newFileId;
    linkGroupId = newLinkGroupId;
    folderName = newFolderName;
    folderId = newFolderId;
    if (memberCount > 0)
        memberCount = newCount;
    refreshText();
}

void KInviteMemberDlg::onVerificationFinish()
{
    setDlgVisible(true);
}

void KInviteMemberDlg::onCloseDlg()
{
    onCloseShareDlg();
}

QStringList KInviteMemberDlg::extraLines() const
{
    return { QStringLiteral("Folder: %1").arg(folderName),
        QStringLiteral("Folder id: %1").arg(folderId), QStringLiteral("File id: %1").arg(fileId),
        QStringLiteral("Link group id: %1").arg(linkGroupId),
        QStringLiteral("Count: %1").arg(memberCount) };
}
