#pragma once

#include "foldershare/ksharefoldercreatebasedlg.h"

// Least form: the base's view; the full dialog replaces it.
class KShareFolderCreateAndInviteDlg : public KShareFolderCreateBaseDlg
{
    Q_OBJECT
public:
    explicit KShareFolderCreateAndInviteDlg(QWidget *parent);
    ~KShareFolderCreateAndInviteDlg() override;
};
