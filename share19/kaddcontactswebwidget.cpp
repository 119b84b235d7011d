/*
 * Attaches the script bridge while the widget is constructed and supplies the page's address, a
 * local HTML file whose "#/add" fragment selects the route shown.
 */
#include "share19/kaddcontactswebwidget.h"

#include "core/pageurls.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "share19/kaddcontactswebviewbridge.h"

KAddContactsWebWidget::KAddContactsWebWidget(QWidget *parent)
    : KShare19PickerWebWidget(parent, QStringLiteral("kadd_contacts_web_widget"))
{
    setBridge(new KAddContactsWebViewBridge(this, webViewContainer()));
}

QUrl KAddContactsWebWidget::pageUrl() const
{
    return pageAddress(
        localPagePath(QStringLiteral("mui/default/res/kshare19/web/share-contact.html#/add")));
}
