/*
 * Shows the select-contacts page and passes its requests on to the dialogs around it. Cancel and
 * confirm both become sigBackToLastDialog for the opener, while the add-contact request puts a
 * child dialog in this one's place until the child closes.
 */
#include "webshare/kselectcontactdlg.h"

#include "core/pageurls.h"
#include "webshare/chaineddialogs.h"
#include "webshare/kaddcontactdlg.h"
#include "webshare/kselectcontactjshandler.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebviewcontainer.h"

KSelectContactDlg::KSelectContactDlg(QWidget *parent, const KShareFileInfo &fileInfo)
    : KShareCommonDlg(parent, fileInfo, false)
{ }

KSelectContactDlg::~KSelectContactDlg() = default;

QSize KSelectContactDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(540, 540);
}

void KSelectContactDlg::updateFileInfo(const KShareFileInfo &fileInfo)
{
    if (jsHandler)
        jsHandler->setFileInfo(fileInfo);
}

void KSelectContactDlg::init()
{
    setWindowTitle(tr("Select Contacts"));
    setObjectName(QStringLiteral("KSelectContactDlg"));

    jsHandler = new KSelectContactJsHandler(container);
    jsHandler->setFileInfo(shareFileInfo);
    // The signals are connected before the page gets clientAPI, so that none of its calls can come
    // before there is a receiver.
    connectPageRequests(this, jsHandler);
    connect(jsHandler, &KSelectContactJsHandler::sigCancel, this, &KSelectContactDlg::onCancel);
    connect(jsHandler, &KSelectContactJsHandler::sigConfirm, this, &KSelectContactDlg::onConfirm);
    connect(jsHandler, &KSelectContactJsHandler::sigShowAddContactDlg, this,
        &KSelectContactDlg::onShowAddContactDlg);
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
}

QString KSelectContactDlg::pageUrl()
{
    return sharePageUrl(SharePageSelectContacts);
}

void KSelectContactDlg::onCancel()
{
    // The same signal as for confirm: the opener cannot tell the two apart from it.
    emit sigBackToLastDialog();
}

void KSelectContactDlg::onConfirm()
{
    emit sigBackToLastDialog();
}

void KSelectContactDlg::onShowAddContactDlg()
{
    // The child and its connection are made once; a repeated connection would run
    // onCloseAddContactDlg several times for one close.
    if (!addContactDlg) {
        addContactDlg = makeChainedDialog<KAddContactDlg>(this, shareFileInfo);
        connectChainedDialog(this, addContactDlg.data(), &KSelectContactDlg::onCloseAddContactDlg);
    }
    placeChildAndHide(this, addContactDlg.data());
    addContactDlg->showDlg();
}

void KSelectContactDlg::onCloseAddContactDlg()
{
    // This dialog is put back in place first; the refresh then lets its page pick up what changed
    // while the child was open.
    returnFromChild(this, addContactDlg.data());
    if (jsHandler)
        jsHandler->sendRefreshPage();
}
