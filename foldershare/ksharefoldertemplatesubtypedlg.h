#pragma once

#include "foldershare/ksharefoldercreatebasedlg.h"

// The template-subtype web dialog: the page creates a share folder from a template subtype; the
// invite page always follows.
class KShareFolderTemplateSubTypeDlg : public KShareFolderCreateBaseDlg
{
    Q_OBJECT
public:
    explicit KShareFolderTemplateSubTypeDlg(QWidget *parent);
    ~KShareFolderTemplateSubTypeDlg() override;

protected:
    QObject *createJsApi() override;
};
