#include "foldershare/ksharefoldertemplatesubtypedlg.h"

KShareFolderTemplateSubTypeDlg::KShareFolderTemplateSubTypeDlg(QWidget *parent)
    : KShareFolderCreateBaseDlg(parent)
{ }

KShareFolderTemplateSubTypeDlg::~KShareFolderTemplateSubTypeDlg() = default;
