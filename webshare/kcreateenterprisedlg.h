#pragma once

#include "ui/ksharecommondlg.h"

#include <QSharedPointer>
#include <QSize>
#include <QVariantMap>

class KCreateEnterpriseJsHandler;
class KCreateEnterpriseSuccessDlg;

// The enterprise-creation page of the share web application, parameterised by the values the
// share page passed. A created enterprise opens the success dialog in this dialog's place; its
// end ends this dialog too.
class KCreateEnterpriseDlg : public KShareCommonDlg
{
    Q_OBJECT

public:
    KCreateEnterpriseDlg(QWidget *parent, const KShareFileInfo &fileInfo);
    ~KCreateEnterpriseDlg() override;

    QSize sizeHint() const override;
    void updateFileInfo(const KShareFileInfo &fileInfo) override;
    void init() override;
    QString pageUrl() override;

    void setParams(const QVariantMap &values);
    [[nodiscard]] QString paramValue(const QString &key) const;
    KCreateEnterpriseSuccessDlg *successDialog() const { return successDlg.data(); }

public slots:
    int onCreateEnterpriseSuccess(QVariantMap values);

private:
    KCreateEnterpriseJsHandler *jsHandler = nullptr;
    QSharedPointer<KCreateEnterpriseSuccessDlg> successDlg;
    QVariantMap params;
};
