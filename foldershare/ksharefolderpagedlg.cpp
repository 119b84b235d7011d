/*
 * Sets up the common window and watches its web view. The base class's initWebView runs first,
 * then the user cookie is updated and the crash handler attached. A crash then comes to
 * onCefRenderProcAbnormalTerminate, which reloads the page or closes the window.
 */
#include "foldershare/ksharefolderpagedlg.h"

#include "foldershare/sharefolderpagecalls.h"
#include "zeqlite/klitestyle.h"

#include <QIcon>

KShareFolderPageDlg::KShareFolderPageDlg(QWidget *parent)
    : KxCommonWebWidget(parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/orvix_logo.ico")));
    setWindowTitle(tr("Orvix CloudDisk - New Share Folder"));
    setAttribute(Qt::WA_StyledBackground);
    // A close destroys the dialog, so pointers to it must be guarded, as the bridges do with
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own even with a parent.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

KShareFolderPageDlg::~KShareFolderPageDlg() = default;

QSize KShareFolderPageDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(800, 440);
}

QString KShareFolderPageDlg::errorPageUrl()
{
    return folderNetworkErrorPage();
}

QWidget *KShareFolderPageDlg::createLoadingWidget()
{
    return createFolderLoadingWidget(this);
}

void KShareFolderPageDlg::initWebView()
{
    // connectRenderProcessCrash attaches nothing when there is no web view yet, so the base set-up
    // must come first.
    KxCommonWebWidget::initWebView();
    updateUserInfoCookie();
    connectRenderProcessCrash(this);
}

void KShareFolderPageDlg::onCefRenderProcAbnormalTerminate(int exitCode)
{
    Q_UNUSED(exitCode);
    if (!reloadAfterCrash(webViewContainer(), crashReloads))
        close();
}

void KShareFolderPageDlg::showWebWidget()
{
    showWebView();
}

void KShareFolderPageDlg::onCloseDlg()
{
    close();
}

void KShareFolderPageDlg::moveWindowToScreenCenter()
{
    moveToPrimaryScreenCenter(this);
}
