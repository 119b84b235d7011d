#include "webshare/kselectcontactdlg.h"

#include "core/pageurls.h"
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
    connect(jsHandler, &MarloJsHandler::sigCloseShareDlg, this, &KShareCommonDlg::onCloseShareDlg);
    connect(
        jsHandler, &MarloJsHandler::sigBackToLastDlg, this, &KShareCommonDlg::onBackToLastDialog);
    connect(jsHandler, &MarloJsHandler::sigChangeDlgSize, this, &KShareCommonDlg::onChangeDlgSize);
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
    emit sigBackToLastDialog();
}

void KSelectContactDlg::onConfirm()
{
    emit sigBackToLastDialog();
}

void KSelectContactDlg::onShowAddContactDlg()
{
    if (!addContactDlg) {
        addContactDlg = QSharedPointer<KAddContactDlg>(
            new KAddContactDlg(isFromVuviroHost() ? this : nullptr, shareFileInfo),
            [](KAddContactDlg *dialog) { delete dialog; });
        connect(addContactDlg.data(), &KShareCommonDlg::sigBackToLastDialog, this,
            &KSelectContactDlg::onCloseAddContactDlg);
        connect(addContactDlg.data(), &KShareCommonDlg::sigCloseShareDialog, this,
            &KShareCommonDlg::onCloseShareDlg);
        connect(addContactDlg.data(), &QDialog::finished, this, &KShareCommonDlg::onCloseShareDlg);
    }
    const QRect here = geometry();
    addContactDlg->move(
        here.x() + here.width() / 2 - addContactDlg->sizeHint().width() / 2, here.y());
    setDlgVisible(false);
    addContactDlg->showDlg();
}

void KSelectContactDlg::onCloseAddContactDlg()
{
    if (addContactDlg) {
        move(addContactDlg->x() + addContactDlg->sizeHint().width() / 2 - geometry().width() / 2,
            addContactDlg->y());
        addContactDlg->setDlgVisible(false);
    }
    setDlgVisible(true);
    if (jsHandler)
        jsHandler->sendRefreshPage();
}
