#include "foldershare/ksharefoldercreatebasedlg.h"

KShareFolderCreateBaseDlg::KShareFolderCreateBaseDlg(QWidget *parent)
    : KLeastFormDlg(parent, KShareFileInfo(), tr("Orvix CloudDisk - New Share Folder"))
{
    setAttribute(Qt::WA_DeleteOnClose);
}

KShareFolderCreateBaseDlg::~KShareFolderCreateBaseDlg() = default;

void KShareFolderCreateBaseDlg::init(const QString &url, const QString &windowName, bool, int)
{
    loadPage(url, windowName);
}

void KShareFolderCreateBaseDlg::reload(const QString &url, const QString &windowName)
{
    loadPage(url, windowName);
}

void KShareFolderCreateBaseDlg::setPageParams(
    const QString &first, const QString &second, const QString &third, const QString &fourth)
{
    parentId = first;
    path = second;
    pathId = third;
    extraParam = fourth;
    refreshText();
}

void KShareFolderCreateBaseDlg::moveWindowToScreenCenter()
{
    moveToPrimaryScreenCenter();
}

void KShareFolderCreateBaseDlg::onCloseDlg()
{
    close();
}

QStringList KShareFolderCreateBaseDlg::extraLines() const
{
    return { QStringLiteral("Parameters: %1 | %2 | %3 | %4").arg(parentId, path, pathId, extraParam) };
}
