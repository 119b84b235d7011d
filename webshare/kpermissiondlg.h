#pragma once

#include "ui/ksharecommondlg.h"

#include <QSharedPointer>
#include <QSize>
#include <QString>

class KPermissionJsHandler;
class KSelectContactDlg;

// The member-permission page of the share web application, opened in its opener's place. The
// page can open the select-contacts dialog in this dialog's place, which is created once and
// reused; coming back from it refreshes this page.
class KPermissionDlg : public KShareCommonDlg
{
    Q_OBJECT

public:
    KPermissionDlg(QWidget *parent, const KShareFileInfo &fileInfo);
    ~KPermissionDlg() override;

    QSize sizeHint() const override;
    void updateFileInfo(const KShareFileInfo &fileInfo) override;
    void init() override;
    QString pageUrl() override;

    KPermissionJsHandler *bridge() const { return jsHandler; }
    KSelectContactDlg *contactDialog() const { return contactDlg.data(); }

private slots:
    void onShowContactsDlg();
    void onCloseContactsDlg();

private:
    KPermissionJsHandler *jsHandler = nullptr;
    QSharedPointer<KSelectContactDlg> contactDlg;
};
