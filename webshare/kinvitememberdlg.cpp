/*
 * Shows the page that adds members to a share folder and keeps its visibility tied to the identity
 * check. setParams fills the fields that pageUrl turns into the query, so it has to run before the
 * address is asked for. Once init has wired the bridge, the page's requests to hide, resize or
 * close arrive as signals, and a close goes through onCloseDlg, which refreshes the member panel
 * first.
 */
#include "webshare/kinvitememberdlg.h"

#include "core/loginreaders.h"
#include "core/pageurls.h"
#include "core/stringhelpers.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentityservice.h"
#include "webshare/marlojshandler.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebviewcontainer.h"

namespace {

const int inviteShareFolderPage = 4;

} // namespace

void refreshMemberPanel(const QString &linkGroupId)
{
    KNuboIpcClient::instance()->nuboIpcCall(QStringLiteral("refreshAttributePanel"),
        { { "userId", qStringToUtf8(currentUserId()) }, { "groupid", qStringToUtf8(linkGroupId) },
            { "actType", "manageMember" } },
        nullptr, QString());
}

KInviteMemberDlg::KInviteMemberDlg(QWidget *parent)
    : KShareCommonDlg(parent, KShareFileInfo())
{ }

KInviteMemberDlg::~KInviteMemberDlg() = default;

QSize KInviteMemberDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(420, 390);
}

void KInviteMemberDlg::init()
{
    setModal(isFromVuviroHost());
    setWindowTitle(tr("Add ShareFolder Member"));
    setObjectName(QStringLiteral("KInviteMemberDlg"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    jsHandler = new MarloJsHandler(container);
    // Goes to this class's own slot rather than straight to the base's onCloseShareDlg, since the
    // member panel has to be refreshed on the way.
    connect(jsHandler, &MarloJsHandler::sigCloseShareDlg, this, &KInviteMemberDlg::onCloseDlg);
    connect(jsHandler, &MarloJsHandler::sigChangeDlgSize, this, &KShareCommonDlg::onChangeDlgSize);
    connect(jsHandler, &MarloJsHandler::sigHideDlg, this, &KShareCommonDlg::onHideDlg);
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
    connect(KUserSecureIdentityService::instance(),
        &KUserSecureIdentityService::sigVerificationFinish, this,
        &KInviteMemberDlg::onVerificationFinish);
}

// The arg call binds to the query literal before the plus joins it on, so a percent sequence in
// the base address is not read as a place marker either.
QString KInviteMemberDlg::pageUrl()
{
    // The values are encoded, so a name with "&", "#" or "=" reaches the page unchanged; one
    // pass of arg, so an encoded "%3D" is never taken for a place marker.
    return shareFolderPageUrl(inviteShareFolderPage)
        + QStringLiteral("/invite_byfile?folder_name=%1&link_group_id=%2&file_id=%3&folder_id=%4"
                         "&count=%5")
              .arg(percentEncoded(folderName), percentEncoded(linkGroupId), percentEncoded(fileId),
                  percentEncoded(folderId), QString::number(memberCount));
}

void KInviteMemberDlg::setParams(const QString &newFileId, const QString &newLinkGroupId,
    const QString &newFolderName, const QString &newFolderId, int newCount)
{
    fileId = newFileId;
    linkGroupId = newLinkGroupId;
    folderName = newFolderName;
    folderId = newFolderId;
    // The count starts at 1. After a call with 0 is stored, a later call with 5 leaves it at 0,
    // while the other four fields still change.
    if (memberCount > 0)
        memberCount = newCount;
}

void KInviteMemberDlg::onVerificationFinish()
{
    // The slot takes no outcome, so the dialog comes back whether or not the identity was
    // confirmed.
    setDlgVisible(true);
}

void KInviteMemberDlg::onCloseDlg()
{
    // Sent before the close, because the dialog deletes itself on close and linkGroupId goes with
    // it.
    refreshMemberPanel(linkGroupId);
    onCloseShareDlg();
}
