#pragma once

#include "foldershare/ksharefoldercreatebasedlg.h"

// The create-and-invite web dialog: the page creates a share folder and says whether members
// are invited next.
class KShareFolderCreateAndInviteDlg : public KShareFolderCreateBaseDlg
{
    Q_OBJECT
public:
    explicit KShareFolderCreateAndInviteDlg(QWidget *parent);
    ~KShareFolderCreateAndInviteDlg() override;

protected:
    QObject *createJsApi() override;
};
