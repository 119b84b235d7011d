#pragma once

#include "foldershare/ksharefoldercreatebasedlg.h"

// Least form: the base's view; the full dialog replaces it.
class KShareFolderTemplateSubTypeDlg : public KShareFolderCreateBaseDlg
{
    Q_OBJECT
public:
    explicit KShareFolderTemplateSubTypeDlg(QWidget *parent);
    ~KShareFolderTemplateSubTypeDlg() override;
};
