/*
 * Creates the add-contacts page on request and passes the load call on to it; createWebWidget()
 * must run before loadWebPage(), which uses the stored pointer unchecked.
 */
#include "share19/kaddcontactsdlg.h"

#include "share19/kaddcontactswebwidget.h"

KAddContactsDlg::KAddContactsDlg(QWidget *parent)
    : KShare19PickerDlg(parent, QStringLiteral("KAddContactsDlg"), tr("Add contacts"))
{ }

KAddContactsWebWidget *KAddContactsDlg::webWidget() const
{
    return web;
}

QWidget *KAddContactsDlg::createWebWidget()
{
    web = new KAddContactsWebWidget(this);
    return web;
}

void KAddContactsDlg::loadWebPage()
{
    web->loadPage();
}
