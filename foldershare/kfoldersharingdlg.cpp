/*
 * Turns the file-sharing dialog into one for a cloud folder. init stores the group and the
 * already-shared flag and then hides the controls a folder does not use; createLogic passes both
 * values on to the folder logic, which runs the sharing. The logic's group id in turn decides
 * whether the "more" link works and which group the members page is opened for. The telemetry
 * overrides send the folder variants of the dialog's events.
 */
#include "foldershare/kfoldersharingdlg.h"

#include "classicshare/kfilesharingdlgui.h"
#include "core/loginreaders.h"
#include "core/marlomodule.h"
#include "core/pageurls.h"
#include "core/uihelpers.h"
#include "foldershare/kfoldersharesettingwebviewbridge.h"
#include "foldershare/kfoldersharinglogic.h"
#include "services/telemetry/kinfocollectmanager.h"
#include "services/telemetry/ksharefiledlginfocollector.h"
#include "ui/kit/kcheckboxbtn.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kiconlinkbtn.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>

namespace {

const int folderNameMaxWidthPx = 330;
const QSize folderIconSizePx(44, 44);
const QString membersPagePath
    = QStringLiteral("/mui/default/res/foldersharingweb/folder-share.html");

KShareFileDlgInfoCollector *collector()
{
    return KInfoCollectManager::instance()->shareFileDlgCollector();
}

} // namespace

KFolderSharingDlg::KFolderSharingDlg(QWidget *parent)
    : KFileSharingDlg(parent)
{ }

KFolderSharingDlg::~KFolderSharingDlg() = default;

void KFolderSharingDlg::init(const QString &group, const QString &id, const QString &name,
    const QString &path, const QString &app, qint64 size, qint64 modifyTime, bool showSetting,
    qint64 tab, const QString &suffix)
{
    // Both fields are set before the base init runs, so that createLogic finds them filled in
    // whenever it is called.
    groupId = group;
    // The id "0" says that the given group is a share folder already; the logic then skips the
    // check and the creation and asks for the invite link at once.
    alreadyShared = id == QLatin1String("0");
    KFileSharingDlg::init(id, name, path, app, size, modifyTime, showSetting, tab, suffix);
    ui->accessCheckBox->hide();
    ui->passwordLink->hide();
    ui->resetLink->hide();
    const QString title = tr("Orvix CloudDisk - Folder Sharing");
    ui->title->setText(title);
    setWindowTitle(title);
    // Closing by the button is held back until the mask is hidden for the first time.
    // onUiShowMaskWidget enables the button then, and showing the mask again does not disable it.
    ui->closeBtn->setEnabled(false);
}

void KFolderSharingDlg::createLogic()
{
    logic = new KFolderSharingLogic(this, groupId, fileId, fileName, filePath, appName, fileSize,
        lastModifyTime, firstShowSetting, tabId, alreadyShared);
    connectLogic();
}

void KFolderSharingDlg::onUiShowMaskWidget(bool show, const QString &tips)
{
    maskShown = show;
    ui->maskWidget->setVisible(show);
    if (!show)
        ui->closeBtn->setEnabled(true);
    // Empty tips leave the text already on show in place.
    if (!tips.isEmpty())
        ui->progressTips->setText(tips);
}

void KFolderSharingDlg::onUiShowCheckCode(const QString &) { }

void KFolderSharingDlg::showFileInfo(const QString &name, const QString &path)
{
    // The logic has no group id until the folder has become a share folder, so a call before that
    // point leaves both links disabled and a later call enables them.
    const bool shareGroupKnown = logic && !logic->groupId().isEmpty();
    ui->resetLink->setEnabled(shareGroupKnown);
    ui->moreLink->setEnabled(shareGroupKnown);
    fileName = name;
    filePath = path;
    // Eliding in the middle keeps both the start and the end of a long name readable.
    const QString shown = elidedTextForWidget(
        ui->fileName, name, int(KLiteStyle::dpiScaled(folderNameMaxWidthPx)), Qt::ElideMiddle);
    const QFileInfo folder(path);
    // The time comes from the local folder if there is one, else from lastModifyTime, which counts
    // seconds since the epoch. With neither, the name stands alone and the time is cleared; if the
    // name is empty too, both labels stay as they are.
    if (!path.isEmpty() && folder.exists()) {
        ui->fileName->setText(shown);
        ui->fileModify->setText(lastModifyTimeText(folder.lastModified()));
    } else if (lastModifyTime > 0) {
        ui->fileName->setText(shown);
        ui->fileModify->setText(
            lastModifyTimeText(QDateTime::fromSecsSinceEpoch(lastModifyTime).toLocalTime()));
    } else if (!name.isEmpty()) {
        ui->fileName->setText(shown);
        ui->fileModify->clear();
    }
    const QSize iconSize = KLiteStyle::dpiScaledSize(folderIconSizePx);
    ui->fileIcon->setText(QString());
    ui->fileIcon->setScaledContents(true);
    ui->fileIcon->setFixedSize(iconSize);
    ui->fileIcon->setPixmap(
        svgPixmap(QStringLiteral("res:/res/kshare19/svg/other/icon_folder.svg"), iconSize));
}

void KFolderSharingDlg::showSettingWebPage()
{
    const QString shareGroupId = logic ? logic->groupId() : QString();
    const QString address
        = QDir::toNativeSeparators(
              QDir::cleanPath(MarloModule::instance()->moduleDir()) + membersPagePath)
        + QStringLiteral("?groupId=%1").arg(shareGroupId);
    // With a container in place, loading the address again is enough, as the address itself
    // carries the group id.
    if (settingContainer) {
        settingContainer->loadURL(pageAddress(address));
        return;
    }
    membersBridge = new KFolderShareSettingWebViewBridge(
        this, createSettingContainer(QStringLiteral("kfolder_sharing_dialog")));
    // The bridge gets its group before the page is opened, so the page's first call already finds
    // it.
    membersBridge->setGroupId(shareGroupId);
    openSettingPage(membersBridge, QStringLiteral("sharingFolderQuery"), pageAddress(address));
}

void KFolderSharingDlg::sendMaskInfoc()
{
    collector()->sendFolderMaskShowInfo(currentUserId());
}

void KFolderSharingDlg::sendClickInfoc(const QString &clickName)
{
    collector()->sendFolderClickInfo(currentUserId(), infocStatus(), clickName);
}

void KFolderSharingDlg::sendShowInfoc(const QString &channels)
{
    collector()->sendFolderShowInfo(currentUserId(), infocStatus(), channels, lastDescription);
}

void KFolderSharingDlg::sendCloseInfoc()
{
    collector()->sendFolderCloseInfo(currentUserId(), infocStatus(), QString());
}
