#include "webshare/kpermissiondlg.h"

#include "core/pageurls.h"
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
    if (jsHandler)
        jsHandler->setFileInfo(fileInfo);
}

void KPermissionDlg::init()
{
    setWindowTitle(tr("Member Permission"));
    setObjectName(QStringLiteral("KPermissionDlg"));

    jsHandler = new KPermissionJsHandler(container);
    jsHandler->setFileInfo(shareFileInfo);
    connect(jsHandler, &MarloJsHandler::sigCloseShareDlg, this, &KShareCommonDlg::onCloseShareDlg);
    connect(
        jsHandler, &MarloJsHandler::sigBackToLastDlg, this, &KShareCommonDlg::onBackToLastDialog);
    connect(jsHandler, &MarloJsHandler::sigChangeDlgSize, this, &KShareCommonDlg::onChangeDlgSize);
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
    if (!contactDlg) {
        contactDlg = QSharedPointer<KSelectContactDlg>(
            new KSelectContactDlg(isFromVuviroHost() ? this : nullptr, shareFileInfo),
            [](KSelectContactDlg *dialog) { delete dialog; });
        connect(contactDlg.data(), &KShareCommonDlg::sigBackToLastDialog, this,
            &KPermissionDlg::onCloseContactsDlg);
        connect(contactDlg.data(), &KShareCommonDlg::sigCloseShareDialog, this,
            &KShareCommonDlg::onCloseShareDlg);
        connect(contactDlg.data(), &QDialog::finished, this, &KShareCommonDlg::onCloseShareDlg);
    }
    const QRect here = geometry();
    contactDlg->move(here.x() + here.width() / 2 - contactDlg->sizeHint().width() / 2, here.y());
    setDlgVisible(false);
    contactDlg->showDlg();
}

void KPermissionDlg::onCloseContactsDlg()
{
    if (contactDlg) {
        move(contactDlg->x() + contactDlg->sizeHint().width() / 2 - geometry().width() / 2,
            contactDlg->y());
        contactDlg->setDlgVisible(false);
    }
    setDlgVisible(true);
    if (jsHandler)
        jsHandler->sendRefreshPage();
}
