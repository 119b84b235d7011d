/*
 * Gives the creation base dialog the bridge that reads the page's invite choice; connectJsApi
 * wires it like the base's own and returns it.
 */
#include "foldershare/ksharefoldercreateandinvitedlg.h"

#include "foldershare/ksharefoldercreateandinvitedlgjsapi.h"
#include "zeqlite/kxwebviewcontainer.h"

KShareFolderCreateAndInviteDlg::KShareFolderCreateAndInviteDlg(QWidget *parent)
    : KShareFolderCreateBaseDlg(parent)
{ }

KShareFolderCreateAndInviteDlg::~KShareFolderCreateAndInviteDlg() = default;

QObject *KShareFolderCreateAndInviteDlg::createJsApi()
{
    return connectJsApi(new KShareFolderCreateAndInviteDlgJsApi(webViewContainer(), this));
}
