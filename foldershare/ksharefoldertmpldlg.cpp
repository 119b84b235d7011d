#include "foldershare/ksharefoldertmpldlg.h"

KShareFolderTmplDlg::KShareFolderTmplDlg(QWidget *parent)
    : KLeastFormDlg(parent, KShareFileInfo(), tr("Orvix CloudDisk - New Share Folder"))
{
    setAttribute(Qt::WA_DeleteOnClose);
}

KShareFolderTmplDlg::~KShareFolderTmplDlg() = default;

void KShareFolderTmplDlg::setNseInfo(
    const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd)
{
    nseParent = nseParentId;
    nseGroup = nseGroupId;
    nseWindow = nseHwnd;
}

void KShareFolderTmplDlg::init(const QString &url, const QString &windowName, bool, int)
{
    loadPage(url, windowName);
}

void KShareFolderTmplDlg::reload(const QString &url, const QString &windowName)
{
    loadPage(url, windowName);
}

void KShareFolderTmplDlg::moveWindowToScreenCenter()
{
    moveToPrimaryScreenCenter();
}

QStringList KShareFolderTmplDlg::extraLines() const
{
    return { QStringLiteral("Parent id: %1").arg(parentId),
        QStringLiteral("Parent path: %1").arg(path), QStringLiteral("Source: %1").arg(source) };
}
