#include "foldershare/ksharefoldercreatebasedlg.h"

#include "core/pageurls.h"
#include "foldershare/ksharefoldercreatebasedlgjsapi.h"
#include "foldershare/sharefolderpagecalls.h"
#include "ui/kit/kitfigures.h"
#include "zeqlite/kliteshadowborder.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QIcon>

namespace { } // namespace

KShareFolderCreateBaseDlg::KShareFolderCreateBaseDlg(QWidget *parent)
    : KxCommonWebWidget(parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/orvix_logo.ico")));
    setWindowTitle(tr("Orvix CloudDisk - New Share Folder"));
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own even with a parent.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    style = new KLiteStyle;
    shadow = new KLiteShadowBorder(this, this, false, KitFigures::shadowWidthPx);
    shadow->setStyle(style);
}

KShareFolderCreateBaseDlg::~KShareFolderCreateBaseDlg()
{
    delete shadow;
    delete style;
}

QSize KShareFolderCreateBaseDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(800, 440);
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
    connect(api, &KShareFolderCreateBaseDlgJsApi::sigInviteMember, this,
        &KShareFolderCreateBaseDlg::sigInviteMember);
    connect(api, &KShareFolderCreateBaseDlgJsApi::sigShowIdentityDlg, this,
        &KShareFolderCreateBaseDlg::sigShowIdentityDlg);
    return api;
}

QString KShareFolderCreateBaseDlg::errorPageUrl()
{
    return folderNetworkErrorPage();
}

QWidget *KShareFolderCreateBaseDlg::createLoadingWidget()
{
    return createFolderLoadingWidget(this);
}

void KShareFolderCreateBaseDlg::initWebView()
{
    KxCommonWebWidget::initWebView();
    updateUserInfoCookie();
    KxWebViewContainer *container = webViewContainer();
    if (container && container->getWebView()) {
        connect(container->getWebView(), &KxWebView::renderProcAbnormalTerminate, this,
            &KShareFolderCreateBaseDlg::onCefRenderProcAbnormalTerminate);
    }
}

void KShareFolderCreateBaseDlg::onLoadedFinished(bool ok)
{
    KxCommonWebWidget::onLoadedFinished(ok);
}

void KShareFolderCreateBaseDlg::onCefRenderProcAbnormalTerminate(int exitCode)
{
    Q_UNUSED(exitCode);
    handleRenderProcessCrash(this, crashReloads);
}

void KShareFolderCreateBaseDlg::showWebWidget()
{
    showWebView();
}

void KShareFolderCreateBaseDlg::onRetry()
{
    // Both dialog kinds retry on the invite page.
    reload(shareFolderInviteUrl() + QStringLiteral("?parentid=%1").arg(parentId),
        QStringLiteral("KShareFolderInviteDlg"));
}

void KShareFolderCreateBaseDlg::onCloseDlg()
{
    close();
}

void KShareFolderCreateBaseDlg::moveWindowToScreenCenter()
{
    moveToPrimaryScreenCenter(this);
}
