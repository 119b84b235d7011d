#pragma once

#include "ui/ksharecommondlg.h"

#include <QVariantMap>

// An enterprise page of the share web application: its address, window title and values are the
// ones the previous page handed on.
class KEnterprisePageDlg : public KShareCommonDlg
{
    Q_OBJECT

public:
    KEnterprisePageDlg(QWidget *parent, const KShareFileInfo &fileInfo);
    ~KEnterprisePageDlg() override;

    QString pageUrl() override;

    void setParams(const QVariantMap &values);
    [[nodiscard]] QString paramValue(const QString &key) const;

protected:
    // Titles and names the window; false when the dialog has no web view to give a bridge.
    [[nodiscard]] bool initWindow(const QString &name);

private:
    QVariantMap params;
};
