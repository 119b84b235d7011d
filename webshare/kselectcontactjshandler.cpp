#include "webshare/kselectcontactjshandler.h"

#include "zeqlite/kxwebviewcontainer.h"

KSelectContactJsHandler::KSelectContactJsHandler(KxWebViewContainer *container)
    : MarloJsHandler(container, container)
{ }

KSelectContactJsHandler::~KSelectContactJsHandler() = default;

// The choice itself stays with the page and the cloud service: no answer, only the signal.

void KSelectContactJsHandler::cancel(KxWebViewJSContext &)
{
    emit sigCancel();
}

void KSelectContactJsHandler::confirm(KxWebViewJSContext &)
{
    emit sigConfirm();
}

void KSelectContactJsHandler::showAddContactDlg(KxWebViewJSContext &)
{
    emit sigShowAddContactDlg();
}
