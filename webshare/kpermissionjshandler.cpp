/*
 * Turns the page's selectContacts call into a signal, leaving the opening of the contacts page to
 * the receiver.
 */
#include "webshare/kpermissionjshandler.h"

#include "zeqlite/kxwebviewcontainer.h"

KPermissionJsHandler::KPermissionJsHandler(KxWebViewContainer *container)
    : MarloJsHandler(container, container)
{ }

KPermissionJsHandler::~KPermissionJsHandler() = default;

void KPermissionJsHandler::selectContacts(KxWebViewJSContext &)
{
    emit sigShowContactsDlg();
}
