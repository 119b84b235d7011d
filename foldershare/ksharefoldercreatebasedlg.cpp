/*
 * Builds the shadowed window around a creation page and ties the page's bridge to it. The opener's
 * parameters are stored by setPageParams and read later by the bridge and by onRetry. A subclass
 * may override createJsApi to supply another bridge class, and connectJsApi gives it the same
 * connections.
 */
#include "foldershare/ksharefoldercreatebasedlg.h"

#include "core/pageurls.h"
#include "foldershare/ksharefoldercreatebasedlgjsapi.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/kliteshadowborder.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebviewcontainer.h"

KShareFolderCreateBaseDlg::KShareFolderCreateBaseDlg(QWidget *parent)
    : KShareFolderPageDlg(parent)
{
    style = new KLiteStyle;
    shadow = new KLiteShadowBorder(this, this, false, KitFigures::shadowWidthPx);
    shadow->setStyle(style);
}

KShareFolderCreateBaseDlg::~KShareFolderCreateBaseDlg()
{
    // The shadow was handed the style, so it goes first.
    delete shadow;
    delete style;
}

void KShareFolderCreateBaseDlg::setPageParams(
    const QString &first, const QString &second, const QString &third, const QString &fourth)
{
    parentId = first;
    path = second;
    pathId = third;
    extraParam = fourth;
}

QObject *KShareFolderCreateBaseDlg::createJsApi()
{
    return connectJsApi(new KShareFolderCreateBaseDlgJsApi(webViewContainer(), this));
}

QObject *KShareFolderCreateBaseDlg::connectJsApi(KShareFolderCreateBaseDlgJsApi *api)
{
    connect(api, SIGNAL(webPageInitialed()), this, SLOT(showWebWidget()));
    connect(api, SIGNAL(sigRetry()), this, SLOT(onRetry()));
    // The invite and identity requests pass straight through as this dialog's own signals.
    connect(api, &KShareFolderCreateBaseDlgJsApi::sigInviteMember, this,
        &KShareFolderCreateBaseDlg::sigInviteMember);
    connect(api, &KShareFolderCreateBaseDlgJsApi::sigShowIdentityDlg, this,
        &KShareFolderCreateBaseDlg::sigShowIdentityDlg);
    return api;
}

void KShareFolderCreateBaseDlg::onRetry()
{
    // Both dialog kinds retry on the invite page.
    reload(shareFolderInviteUrl() + QStringLiteral("?parentid=%1").arg(parentId),
        QStringLiteral("KShareFolderInviteDlg"));
}
