/*
 * Shows the enterprise-creation page and hands over to the success dialog. The page's report comes
 * through the bridge as a signal and runs onCreateEnterpriseSuccess, which hides this dialog and
 * shows the next one with the reported values.
 */
#include "webshare/kcreateenterprisedlg.h"

#include "webshare/chaineddialogs.h"
#include "webshare/kcreateenterprisejshandler.h"
#include "webshare/kcreateenterprisesuccessdlg.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebviewcontainer.h"

KCreateEnterpriseDlg::KCreateEnterpriseDlg(QWidget *parent, const KShareFileInfo &fileInfo)
    : KEnterprisePageDlg(parent, fileInfo)
{ }

KCreateEnterpriseDlg::~KCreateEnterpriseDlg() = default;

QSize KCreateEnterpriseDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(480, 542);
}

void KCreateEnterpriseDlg::updateFileInfo(const KShareFileInfo &fileInfo)
{
    // Before init there is no bridge to tell; init gives it shareFileInfo.
    if (jsHandler)
        jsHandler->setFileInfo(fileInfo);
}

void KCreateEnterpriseDlg::init()
{
    if (!initWindow(QStringLiteral("KCreateEnterpriseDlg")))
        return;
    jsHandler = new KCreateEnterpriseJsHandler(container);
    jsHandler->setFileInfo(shareFileInfo);
    connectPageRequests(this, jsHandler);
    // The bridge has a signal and a slot of this name; the argument type picks the signal.
    connect(jsHandler, qOverload<QVariantMap>(&KCreateEnterpriseJsHandler::createEnterpriseSuccess),
        this, &KCreateEnterpriseDlg::onCreateEnterpriseSuccess);
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
}

int KCreateEnterpriseDlg::onCreateEnterpriseSuccess(QVariantMap values)
{
    if (!successDlg) {
        successDlg = makeChainedDialog<KCreateEnterpriseSuccessDlg>(this, shareFileInfo);
        // Its only connection: there is no way back from the success page.
        connect(successDlg.data(), &QDialog::finished, this, &KShareCommonDlg::onCloseShareDlg);
    }
    successDlg->move(x() + width() / 2 - successDlg->sizeHint().width() / 2, y());
    setDlgVisible(false);
    // The success page's address and title are built from these values, so they must be set before
    // it is shown.
    successDlg->setParams(values);
    return successDlg->showDlg();
}
