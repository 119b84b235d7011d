#pragma once

#include "share19/kshare19pickerdlg.h"

#include <QPointer>

class KAddContactsWebWidget;

// The add-contacts window: the contact page at "#/add" works with the cloud itself.
class KAddContactsDlg : public KShare19PickerDlg
{
    Q_OBJECT
public:
    explicit KAddContactsDlg(QWidget *parent = nullptr);

    KAddContactsWebWidget *webWidget() const;

protected:
    QWidget *createWebWidget() override;
    void loadWebPage() override;

private:
    QPointer<KAddContactsWebWidget> web;
};
