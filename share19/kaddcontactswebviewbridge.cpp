/*
 * Registers the page's API handler as "share2019" before running the base class's set-up;
 * initHandlers() returns early when the handlers are already valid or the handler is gone.
 */
#include "share19/kaddcontactswebviewbridge.h"

#include "share19/kaddcontactswebviewapihandler.h"

KAddContactsWebViewBridge::KAddContactsWebViewBridge(QObject *parent, KxWebViewJsApiRunner *runner)
    : KxWebViewAsynJSObject(parent, runner)
    , apiHandler(new KAddContactsWebViewApiHandler(this))
{ }

KAddContactsWebViewApiHandler *KAddContactsWebViewBridge::handler() const
{
    return apiHandler;
}

void KAddContactsWebViewBridge::initHandlers()
{
    if (isHandlersValid() || !apiHandler)
        return;
    setHandler(QStringLiteral("share2019"), apiHandler);
    KxWebViewAsynJSObject::initHandlers();
}
