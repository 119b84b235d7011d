#include "classicshare/kfilesharingdlg.h"

#include <QShowEvent>

KFileSharingDlg::KFileSharingDlg(QWidget *parent)
    : KLeastFormDlg(parent, KShareFileInfo(), tr("Share"))
{ }

KFileSharingDlg::~KFileSharingDlg() = default;

void KFileSharingDlg::init(const QString &fileId, const QString &fileName, const QString &filePath,
    const QString &appName, qint64 fileSize, qint64 lastModifyTime, bool firstShowSetting,
    qint64 tabId, const QString &defaultSuffix)
{
    showSettingFirst = firstShowSetting;
    suffix = defaultSuffix;
    setRecordFields(fileId, fileName, filePath, appName, fileSize, lastModifyTime, tabId);
}

void KFileSharingDlg::setInfocFlag(bool flag)
{
    infoc = flag;
}

void KFileSharingDlg::setShowPosition(const QPoint &newPosition)
{
    position = newPosition;
}

void KFileSharingDlg::showEvent(QShowEvent *event)
{
    KLeastFormDlg::showEvent(event);
    if (!shownOnce && !position.isNull())
        move(position);
    shownOnce = true;
}

QStringList KFileSharingDlg::extraLines() const
{
    QStringList lines;
    if (showSettingFirst)
        lines << QStringLiteral("Opens on the settings page");
    if (!suffix.isEmpty())
        lines << QStringLiteral("Suffix: %1").arg(suffix);
    return lines;
}
