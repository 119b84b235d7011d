#include "webshare/kcreateenterprisedlg.h"

#include "webshare/chaineddialogs.h"
#include "webshare/kcreateenterprisejshandler.h"
#include "webshare/kcreateenterprisesuccessdlg.h"
#include "webshare/kenterprisepageparams.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebviewcontainer.h"

KCreateEnterpriseDlg::KCreateEnterpriseDlg(QWidget *parent, const KShareFileInfo &fileInfo)
    : KShareCommonDlg(parent, fileInfo, false)
{ }

KCreateEnterpriseDlg::~KCreateEnterpriseDlg() = default;

QSize KCreateEnterpriseDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(480, 542);
}

void KCreateEnterpriseDlg::updateFileInfo(const KShareFileInfo &fileInfo)
{
    if (jsHandler)
        jsHandler->setFileInfo(fileInfo);
}

void KCreateEnterpriseDlg::setParams(const QVariantMap &values)
{
    params = values;
}

QString KCreateEnterpriseDlg::paramValue(const QString &key) const
{
    return KEnterprisePageParams::value(params, key);
}

void KCreateEnterpriseDlg::init()
{
    setWindowTitle(paramValue(QStringLiteral("title")));
    setObjectName(QStringLiteral("KCreateEnterpriseDlg"));
    if (!container)
        return;
    jsHandler = new KCreateEnterpriseJsHandler(container);
    jsHandler->setFileInfo(shareFileInfo);
    connectPageRequests(this, jsHandler);
    connect(jsHandler, qOverload<QVariantMap>(&KCreateEnterpriseJsHandler::createEnterpriseSuccess),
        this, &KCreateEnterpriseDlg::onCreateEnterpriseSuccess);
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
}

QString KCreateEnterpriseDlg::pageUrl()
{
    return KEnterprisePageParams::pageUrl(params);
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
    successDlg->setParams(values);
    return successDlg->showDlg();
}
