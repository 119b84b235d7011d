#pragma once

#include "webshare/kenterprisepagedlg.h"

#include <QSharedPointer>
#include <QSize>

class KCreateEnterpriseJsHandler;
class KCreateEnterpriseSuccessDlg;

// The enterprise-creation page of the share web application, parameterised by the values the
// share page passed. A created enterprise opens the success dialog in this dialog's place; its
// end ends this dialog too.
class KCreateEnterpriseDlg : public KEnterprisePageDlg
{
    Q_OBJECT

public:
    KCreateEnterpriseDlg(QWidget *parent, const KShareFileInfo &fileInfo);
    ~KCreateEnterpriseDlg() override;

    QSize sizeHint() const override;
    void updateFileInfo(const KShareFileInfo &fileInfo) override;
    void init() override;

    KCreateEnterpriseSuccessDlg *successDialog() const { return successDlg.data(); }

public slots:
    int onCreateEnterpriseSuccess(QVariantMap values);

private:
    KCreateEnterpriseJsHandler *jsHandler = nullptr;
    QSharedPointer<KCreateEnterpriseSuccessDlg> successDlg;
};
