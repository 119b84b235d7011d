#include "foldershare/kfoldersharingdlg.h"

KFolderSharingDlg::KFolderSharingDlg(QWidget *parent)
    : KFileSharingDlg(parent)
{
    setWindowTitle(tr("Folder Sharing"));
}

KFolderSharingDlg::~KFolderSharingDlg() = default;

void KFolderSharingDlg::init(const QString &groupId, const QString &fileId,
    const QString &folderName, const QString &folderPath, const QString &appName,
    qint64 fileSize, qint64 lastModifyTime, bool firstShowSetting, qint64 tabId,
    const QString &defaultSuffix)
{
    record.groupId = groupId;
    shared = fileId != QLatin1String("0");
    KFileSharingDlg::init(fileId, folderName, folderPath, appName, fileSize, lastModifyTime,
        firstShowSetting, tabId, defaultSuffix);
}

QStringList KFolderSharingDlg::extraLines() const
{
    return KFileSharingDlg::extraLines()
        << (shared ? QStringLiteral("Shared folder") : QStringLiteral("Not shared yet"));
}
