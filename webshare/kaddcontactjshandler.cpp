/*
 * A bridge that adds nothing to its base and passes it the container twice.
 */
#include "webshare/kaddcontactjshandler.h"

#include "zeqlite/kxwebviewcontainer.h"

KAddContactJsHandler::KAddContactJsHandler(KxWebViewContainer *container)
    : MarloJsHandler(container, container)
{ }

KAddContactJsHandler::~KAddContactJsHandler() = default;
