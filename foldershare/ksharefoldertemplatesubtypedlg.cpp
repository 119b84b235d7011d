/*
 * Gives the creation base dialog the bridge that asks for the invite page without consulting the
 * web page; connectJsApi wires it like the base's own.
 */
#include "foldershare/ksharefoldertemplatesubtypedlg.h"

#include "foldershare/ksharefoldertemplatesubtypedlgjsapi.h"
#include "zeqlite/kxwebviewcontainer.h"

KShareFolderTemplateSubTypeDlg::KShareFolderTemplateSubTypeDlg(QWidget *parent)
    : KShareFolderCreateBaseDlg(parent)
{ }

KShareFolderTemplateSubTypeDlg::~KShareFolderTemplateSubTypeDlg() = default;

QObject *KShareFolderTemplateSubTypeDlg::createJsApi()
{
    return connectJsApi(new KShareFolderTemplateSubTypeDlgJsApi(webViewContainer(), this));
}
