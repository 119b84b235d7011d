#include "foldershare/ksharefoldercreateandinvitedlg.h"

KShareFolderCreateAndInviteDlg::KShareFolderCreateAndInviteDlg(QWidget *parent)
    : KShareFolderCreateBaseDlg(parent)
{ }

KShareFolderCreateAndInviteDlg::~KShareFolderCreateAndInviteDlg() = default;
