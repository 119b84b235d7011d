#include "foldershare/kcreatesharefolderdlg.h"

KCreateShareFolderDlg::KCreateShareFolderDlg(QWidget *parent, const KShareFileInfo &record)
    : KLeastFormDlg(parent, record, tr("New Share Folder"))
{
    setObjectName(QStringLiteral("KCreateShareFolderDlg"));
    refreshText();
}

KCreateShareFolderDlg::~KCreateShareFolderDlg() = default;

void KCreateShareFolderDlg::setNseInfo(
    const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd)
{
    nseParent = nseParentId;
    nseGroup = nseGroupId;
    nseWindow = nseHwnd;
}

void KCreateShareFolderDlg::setMode(int mode)
{
    dialogMode = mode;
    refreshText();
}

void KCreateShareFolderDlg::setSendFiles(const QList<KShareFileInfo *> &files)
{
    filesToSend.clear();
    cloudFiles = 0;
    for (const KShareFileInfo *file : files) {
        if (!file)
            continue;
        filesToSend.append(*file);
        if (!file->fileId.isEmpty())
            ++cloudFiles;
    }
    if (!filesToSend.isEmpty())
        setFileInfo(filesToSend.first());
    refreshText();
}

QStringList KCreateShareFolderDlg::extraLines() const
{
    QStringList lines { QStringLiteral("Parent id: %1").arg(parentId),
        QStringLiteral("Source: %1").arg(source) };
    if (dialogMode == 8) {
        lines << QStringLiteral("Files to send: %1 (%2 in the cloud)")
                     .arg(filesToSend.size())
                     .arg(cloudFiles);
        for (const KShareFileInfo &file : filesToSend)
            lines << QStringLiteral("  %1").arg(file.fileName.isEmpty() ? file.filePath : file.fileName);
    }
    return lines;
}
