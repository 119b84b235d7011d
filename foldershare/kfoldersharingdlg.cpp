#include "foldershare/kfoldersharingdlg.h"

#include "core/loginreaders.h"
#include "services/telemetry/kinfocollectmanager.h"
#include "services/telemetry/ksharefiledlginfocollector.h"

KFolderSharingDlg::KFolderSharingDlg(QWidget *parent)
    : KLeastFormDlg(parent, KShareFileInfo(), tr("Share"))
{
    setWindowTitle(tr("Folder Sharing"));
    connect(this, &QDialog::finished, this, &KFolderSharingDlg::onFinished);
}

KFolderSharingDlg::~KFolderSharingDlg() = default;

void KFolderSharingDlg::init(const QString &groupId, const QString &fileId,
    const QString &folderName, const QString &folderPath, const QString &appName, qint64 fileSize,
    qint64 lastModifyTime, bool firstShowSetting, qint64 tabId, const QString &defaultSuffix)
{
    record.groupId = groupId;
    shared = fileId != QLatin1String("0");
    showSettingFirst = firstShowSetting;
    suffix = defaultSuffix;
    setRecordFields(fileId, folderName, folderPath, appName, fileSize, lastModifyTime, tabId);
}

void KFolderSharingDlg::setInfocFlag(bool flag)
{
    infoc = flag;
}

void KFolderSharingDlg::setShowPosition(const QPoint &newPosition)
{
    position = newPosition;
}

QStringList KFolderSharingDlg::extraLines() const
{
    QStringList lines;
    if (showSettingFirst)
        lines << QStringLiteral("Opens on the settings page");
    if (!suffix.isEmpty())
        lines << QStringLiteral("Suffix: %1").arg(suffix);
    return lines << (shared ? QStringLiteral("Shared folder") : QStringLiteral("Not shared yet"));
}

void KFolderSharingDlg::showEvent(QShowEvent *event)
{
    KLeastFormDlg::showEvent(event);
    if (!shownOnce && !position.isNull())
        move(position);
    shownOnce = true;
    if (maskReported)
        return;
    maskReported = true;
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendFolderMaskShowInfo(
        currentUserId());
}

void KFolderSharingDlg::onFinished()
{
    // The least form has no upload phase, so its status number is 0.
    KInfoCollectManager::instance()->shareFileDlgCollector()->sendFolderCloseInfo(
        currentUserId(), 0, QString());
}
