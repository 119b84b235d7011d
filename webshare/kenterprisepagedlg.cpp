/*
 * Keeps the values handed on by the previous page and answers the address, the title and single
 * values from them, so setParams must come before those are read.
 */
#include "webshare/kenterprisepagedlg.h"

#include "webshare/kenterprisepageparams.h"

KEnterprisePageDlg::KEnterprisePageDlg(QWidget *parent, const KShareFileInfo &fileInfo)
    : KShareCommonDlg(parent, fileInfo, false)
{ }

KEnterprisePageDlg::~KEnterprisePageDlg() = default;

QString KEnterprisePageDlg::pageUrl()
{
    return KEnterprisePageParams::pageUrl(params);
}

void KEnterprisePageDlg::setParams(const QVariantMap &values)
{
    params = values;
}

QString KEnterprisePageDlg::paramValue(const QString &key) const
{
    return KEnterprisePageParams::value(params, key);
}

bool KEnterprisePageDlg::initWindow(const QString &name)
{
    setWindowTitle(paramValue(QStringLiteral("title")));
    setObjectName(name);
    // On false the caller must not build a bridge.
    return container != nullptr;
}
