/*
 * Passes the page's request to enter the enterprise on as a signal with two ids.
 */
#include "webshare/kcreateenterprisesuccessjshandler.h"

#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/kxwebviewjsapihandler.h"

KCreateEnterpriseSuccessJsHandler::KCreateEnterpriseSuccessJsHandler(KxWebViewContainer *container)
    : MarloJsHandler(container, container)
{ }

KCreateEnterpriseSuccessJsHandler::~KCreateEnterpriseSuccessJsHandler() = default;

void KCreateEnterpriseSuccessJsHandler::enterEnterpriseEdition(KxWebViewJSContext &context)
{
    const QVariantMap args = KxWebViewJSApiHandler::parseContextArgs(context, true);
    // An id the page left out becomes an empty string. The two strings pick the signal over this
    // slot.
    emit enterEnterpriseEdition(args.value(QStringLiteral("enterpriseId")).toString(),
        args.value(QStringLiteral("groupId")).toString());
}
