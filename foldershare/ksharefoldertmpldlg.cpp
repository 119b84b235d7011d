/*
 * Runs the template page's window from creation to close. The bridge writes the created folder and
 * the page's texts into this dialog, then sigShareFolderCreated starts onShareFolderCreated: hide,
 * wait 200 ms, open the folder and close. The created record is the shared state, and it must be
 * filled before that signal, because an empty folderId skips both the opening and the invite page.
 * A logout or the page's own request closes the window sooner.
 */
#include "foldershare/ksharefoldertmpldlg.h"

#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/stringhelpers.h"
#include "foldershare/ksharefoldertmpldlgjsapi.h"
#include "foldershare/sharefolderpagecalls.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentityservice.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "ui/ksharecommondlg.h"

#include <QTimer>

namespace {

const int openFolderDelayMs = 200;
const int verifiedIdentityState = 1;
const int templateHomePage = 5;

} // namespace

KShareFolderTmplDlg::KShareFolderTmplDlg(QWidget *parent)
    : KShareFolderPageDlg(parent)
{
    shadow = createShareDialogShadow(this);
    // Without a proxy nothing is connected, and login changes do not reach this dialog.
    if (KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr())
        connect(proxy, SIGNAL(loginStatusChanged()), this, SLOT(onLoginStatusChange()));
}

KShareFolderTmplDlg::~KShareFolderTmplDlg() = default;

void KShareFolderTmplDlg::setNseInfo(
    const QString &newParentId, const QString &newGroupId, const QString &newHwnd)
{
    nseParentId = newParentId;
    nseGroupId = newGroupId;
    nseHwnd = newHwnd;
}

void KShareFolderTmplDlg::setCreatedFolder(const KCreatedFolderInfo &folder)
{
    created = folder;
}

QObject *KShareFolderTmplDlg::createJsApi()
{
    auto *api = new KShareFolderTmplDlgJsApi(webViewContainer(), this);
    connect(api, SIGNAL(webPageInitialed()), this, SLOT(showWebWidget()));
    // The host widget has no size slot: the page's size request leaves the opener's size.
    connect(api, SIGNAL(sigMoveDlgToCenter()), this, SLOT(moveWindowToScreenCenter()));
    connect(api, SIGNAL(sigShareFolderCreated()), this, SLOT(onShareFolderCreated()));
    connect(api, SIGNAL(sigRetry()), this, SLOT(onRetry()));
    connect(api, SIGNAL(sigCloseWidget()), this, SLOT(onCloseDlg()));
    return api;
}

void KShareFolderTmplDlg::closeWindow(CloseReason reason)
{
    Q_UNUSED(reason);
    // Every reason is treated alike.
    close();
}

void KShareFolderTmplDlg::onLoginStatusChange()
{
    // The signal carries no state, so the login is read afresh; a change that leaves the user
    // logged in keeps the dialog open.
    if (cloudUserLoggedOut())
        close();
}

void KShareFolderTmplDlg::onShareFolderCreated()
{
    hide();
    // The dialog is the timer's context, so deleting it within the 200 ms cancels the opening.
    QTimer::singleShot(openFolderDelayMs, this, &KShareFolderTmplDlg::onOpenNewShareFolder);
    // A state other than 1 skips the invite page, but the folder is still opened.
    if (KUserSecureIdentityService::instance()->state() == verifiedIdentityState)
        showInviteMemberPage();
}

void KShareFolderTmplDlg::onRetry()
{
    // arg fills only the query part, so percent signs in the page url are left alone.
    reload(shareFolderPageUrl(templateHomePage) + QStringLiteral("?parentid=%1").arg(parentId),
        QStringLiteral("sharefoldertmpl"));
}

void KShareFolderTmplDlg::onOpenNewShareFolder()
{
    // A folder the cloud process never created is not opened.
    if (!created.folderId.isEmpty()) {
        sendOpenNewShareFolder({ { "path", qStringToUtf8(createdFolderPath(path, created)) },
            { "pathId", qStringToUtf8(createdFolderPathId(pathId, created)) },
            { "userId", qStringToUtf8(currentUserId()) },
            { "fileid", qStringToUtf8(created.folderId) },
            { "groupid", qStringToUtf8(created.groupId) },
            { "linkgroupid", qStringToUtf8(created.linkGroupId) },
            { "name", qStringToUtf8(created.name) }, { "msg", qStringToUtf8(msg) },
            { "msgToastType", qStringToUtf8(msgToastType) }, { "source", qStringToUtf8(source) },
            { "nseParentId", qStringToUtf8(nseParentId) },
            { "nseGroupId", qStringToUtf8(nseGroupId) }, { "nseHwnd", qStringToUtf8(nseHwnd) } });
    }
    // Closes with or without a folder, since onShareFolderCreated has already hidden the window.
    close();
}

void KShareFolderTmplDlg::onCefWidgetWinMessage(
    unsigned int window, unsigned int message, unsigned int key, unsigned int extra)
{
    // Window messages from the web widget have no effect on this dialog.
    Q_UNUSED(window);
    Q_UNUSED(message);
    Q_UNUSED(key);
    Q_UNUSED(extra);
}

void KShareFolderTmplDlg::showInviteMemberPage()
{
    if (created.folderId.isEmpty())
        return;
    emit sigInviteMember(created,
        { { QStringLiteral("process"), QStringLiteral("create") },
            { QStringLiteral("source"), source }, { QStringLiteral("type"), type },
            { QStringLiteral("moban_id"), mobanId } });
}
