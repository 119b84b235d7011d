#pragma once

#include "webshare/kenterprisepagedlg.h"

#include <QSize>

class KCreateEnterpriseSuccessJsHandler;

// The page that reports a new enterprise. Entering the enterprise, or closing the page, opens
// the suite's enterprise edition and ends the dialog; an installation without a launch token
// tells the user so, and only closing the page ends the dialog then.
class KCreateEnterpriseSuccessDlg : public KEnterprisePageDlg
{
    Q_OBJECT

public:
    KCreateEnterpriseSuccessDlg(QWidget *parent, const KShareFileInfo &fileInfo);
    ~KCreateEnterpriseSuccessDlg() override;

    QSize sizeHint() const override;
    void init() override;

public slots:
    void onEnterEnterpriseEdition(QString enterpriseId, QString groupId = QString());
    void onCloseDlg();

private:
    // Opens the enterprise edition and hides the dialog; without a launch link the user is told
    // and the result is false.
    bool enterEnterprise(const QString &enterpriseId, const QString &groupId);

    KCreateEnterpriseSuccessJsHandler *jsHandler = nullptr;
};
