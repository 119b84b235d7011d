#pragma once

#include "ui/ksharecommondlg.h"

#include <QSharedPointer>
#include <QSize>
#include <QString>

class KAddContactDlg;
class KSelectContactJsHandler;

// The select-contacts page of the share web application, opened in its opener's place. Cancel
// and confirm on the page both go back to the opener; the page can open the add-contact dialog
// in this dialog's place, which is created once and reused.
class KSelectContactDlg : public KShareCommonDlg
{
    Q_OBJECT

public:
    KSelectContactDlg(QWidget *parent, const KShareFileInfo &fileInfo);
    ~KSelectContactDlg() override;

    QSize sizeHint() const override;
    void updateFileInfo(const KShareFileInfo &fileInfo) override;
    void init() override;
    QString pageUrl() override;

    KSelectContactJsHandler *bridge() const { return jsHandler; }
    KAddContactDlg *addContactDialog() const { return addContactDlg.data(); }

private slots:
    void onCancel();
    void onConfirm();
    void onShowAddContactDlg();
    void onCloseAddContactDlg();

private:
    KSelectContactJsHandler *jsHandler = nullptr;
    QSharedPointer<KAddContactDlg> addContactDlg;
};
