#include "webshare/ksenttosharefolderdlg.h"

KSentToShareFolderDlg::KSentToShareFolderDlg(QWidget *parent)
    : KLeastFormDlg(parent, KShareFileInfo(), tr("Sent to share folder"))
{
    setAttribute(Qt::WA_DeleteOnClose);
    refreshText();
}

KSentToShareFolderDlg::~KSentToShareFolderDlg() = default;

void KSentToShareFolderDlg::setParams(const QString &newFileId, const QString &newLinkGroupId,
    const QString &newFileName, const QString &newTitle)
{
    fileId = newFileId;
    linkGroupId = newLinkGroupId;
    fileName = newFileName;
    title = newTitle;
    refreshText();
}

void KSentToShareFolderDlg::onCloseDlg()
{
    onCloseShareDlg();
}

QStringList KSentToShareFolderDlg::extraLines() const
{
    return { QStringLiteral("Title: %1").arg(title), QStringLiteral("File: %1").arg(fileName),
        QStringLiteral("File id: %1").arg(fileId),
        QStringLiteral("Link group id: %1").arg(linkGroupId) };
}
