#include "foldershare/kfoldersharedlg20.h"

#include "foldershare/dpiscaledsize.h"
#include "ipc/knuboipcclient.h"

#include "nubo_types.h"

KFolderShareDlg20::KFolderShareDlg20(QWidget *parent, const KShareFileInfo &folder)
    : KLeastFormDlg(parent, folder, tr("Orvix CloudDisk - Folder Sharing"))
{
    setObjectName(QStringLiteral("KFolderShareDlg20"));
    refreshText();
}

KFolderShareDlg20::~KFolderShareDlg20() = default;

void KFolderShareDlg20::setNseInfo(
    const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd)
{
    nseParent = nseParentId;
    nseGroup = nseGroupId;
    nseWindow = nseHwnd;
}

void KFolderShareDlg20::setPageType(int pageType)
{
    page = pageType;
    refreshText();
}

void KFolderShareDlg20::setDlgSize(int width, int height)
{
    if (width == 0 || height == 0)
        return;
    fixedWidth = width;
    fixedHeight = height;
    setDpiScaledFixedSize(this, width, height);
}

void KFolderShareDlg20::queryCloudFileInfo()
{
    orvix::nubo::GetCloudFileInfoArg arg;
    arg.groudId = record.groupId.toStdString();
    arg.fileId = record.fileId.toStdString();
    arg.cacheOnly = true;
    arg.subFileInfo = false;
    cloudInfoCallId = KNuboIpcClient::instance()->asyncCallEx(QStringLiteral("getCloudFileInfo"),
        QGenericArgument("GetCloudFileInfoArg", &arg), this,
        QStringLiteral("onGetCloudFileInfoFinished"));
}

void KFolderShareDlg20::setCancelShareInfo(const QString &text, bool showCanceledDlg)
{
    cancelSharePositionName = text;
    showCanceled = showCanceledDlg;
}

QString KFolderShareDlg20::buildPageUrl() const
{
    // The folder page's own address belongs to the full dialog; this names what it would show.
    const QString id = record.linkGroupId.isEmpty() ? record.fileId : record.linkGroupId;
    return QStringLiteral("folder_share?pagetype=%1&id=%2").arg(page).arg(id);
}

void KFolderShareDlg20::init(const QString &url, const QString &windowName, bool, int)
{
    loadPage(url, windowName);
}

void KFolderShareDlg20::reload(const QString &url, const QString &windowName)
{
    loadPage(url, windowName);
}

void KFolderShareDlg20::setReportParams(const QString &process, const QString &type,
    const QString &mobanId, const QString &groupId, const QString &reportSourceText)
{
    reportProcess = process;
    reportType = type;
    reportMobanId = mobanId;
    reportGroupId = groupId;
    reportSource = reportSourceText;
}

void KFolderShareDlg20::moveWindowToScreenCenter()
{
    moveToPrimaryScreenCenter();
}

void KFolderShareDlg20::onGetCloudFileInfoFinished(
    bool ok, QString callId, GetCloudFileInfoResult result)
{
    if (callId != cloudInfoCallId)
        return;
    cloudInfoCallId.clear();
    if (ok && result.code == 0 && !result.cloudPath.empty() && !result.cloudIdPath.empty()) {
        folderCloudPath = QString::fromStdString(result.cloudPath);
    } else {
        showCanceled = false;
    }
    refreshText();
}

QStringList KFolderShareDlg20::extraLines() const
{
    QStringList lines { QStringLiteral("Page type: %1").arg(page) };
    if (!folderCloudPath.isEmpty())
        lines << QStringLiteral("Cloud path: %1").arg(folderCloudPath);
    if (!cancelSharePositionName.isEmpty())
        lines << QStringLiteral("Cancel text: %1").arg(cancelSharePositionName);
    return lines;
}
