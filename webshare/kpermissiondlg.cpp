/*
 * Shows the member-permission page in a web container and trades places with a contacts dialog
 * when the page asks for one. init creates the bridge and connects its signals before the page
 * gets it as clientAPI. The page's selectContacts call then arrives as a signal that hides this
 * dialog behind the child; the child's close brings it back and refreshes the page.
 */
#include "webshare/kpermissiondlg.h"

#include "core/pageurls.h"
#include "webshare/chaineddialogs.h"
#include "webshare/kpermissionjshandler.h"
#include "webshare/kselectcontactdlg.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebviewcontainer.h"

KPermissionDlg::KPermissionDlg(QWidget *parent, const KShareFileInfo &fileInfo)
    : KShareCommonDlg(parent, fileInfo, false)
{ }

KPermissionDlg::~KPermissionDlg() = default;

QSize KPermissionDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(476, 464);
}

void KPermissionDlg::updateFileInfo(const KShareFileInfo &fileInfo)
{
    // There is no bridge until init has run, and a record passed before that is not kept here.
    if (jsHandler)
        jsHandler->setFileInfo(fileInfo);
}

void KPermissionDlg::init()
{
    setWindowTitle(tr("Member Permission"));
    setObjectName(QStringLiteral("KPermissionDlg"));

    jsHandler = new KPermissionJsHandler(container);
    jsHandler->setFileInfo(shareFileInfo);
    connectPageRequests(this, jsHandler);
    connect(jsHandler, &KPermissionJsHandler::sigShowContactsDlg, this,
        &KPermissionDlg::onShowContactsDlg);
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
}

QString KPermissionDlg::pageUrl()
{
    return sharePageUrl(SharePageMemberPermission);
}

void KPermissionDlg::onShowContactsDlg()
{
    // The connection is made together with the dialog; connecting on every opening would run
    // onCloseContactsDlg several times for one close.
    if (!contactDlg) {
        contactDlg = makeChainedDialog<KSelectContactDlg>(this, shareFileInfo);
        connectChainedDialog(this, contactDlg.data(), &KPermissionDlg::onCloseContactsDlg);
    }
    placeChildAndHide(this, contactDlg.data());
    contactDlg->showDlg();
}

void KPermissionDlg::onCloseContactsDlg()
{
    returnFromChild(this, contactDlg.data());
    if (jsHandler)
        jsHandler->sendRefreshPage();
}
