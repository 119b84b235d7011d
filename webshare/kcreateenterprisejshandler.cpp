/*
 * Turns the page's report of a created enterprise into a Qt signal that carries the call's
 * arguments as a map.
 */
#include "webshare/kcreateenterprisejshandler.h"

#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/kxwebviewjsapihandler.h"

KCreateEnterpriseJsHandler::KCreateEnterpriseJsHandler(KxWebViewContainer *container)
    : MarloJsHandler(container, container)
{ }

KCreateEnterpriseJsHandler::~KCreateEnterpriseJsHandler() = default;

void KCreateEnterpriseJsHandler::createEnterpriseSuccess(KxWebViewJSContext &context)
{
    // The map argument picks the signal, not this slot.
    emit createEnterpriseSuccess(KxWebViewJSApiHandler::parseContextArgs(context, true));
}
