/*
 * Connects the friend page's script object to its handler. The handler is created as a child of
 * the bridge and goes with it; its three signals are relayed so that the widget can listen to the
 * bridge alone.
 */
#include "share19/kshare19friendwebviewbridge.h"

#include "share19/kshare19friendwebviewapihandler.h"

KShare19FriendWebViewBridge::KShare19FriendWebViewBridge(
    QObject *parent, KxWebViewJsApiRunner *runner)
    : KxWebViewAsynJSObject(parent, runner)
    , apiHandler(new KShare19FriendWebViewApiHandler(this))
{
    connect(apiHandler, &KShare19FriendWebViewApiHandler::cancelBtnClick, this,
        &KShare19FriendWebViewBridge::cancelBtnClick);
    connect(apiHandler, &KShare19FriendWebViewApiHandler::okBtnClick, this,
        &KShare19FriendWebViewBridge::okBtnClick);
    connect(apiHandler, &KShare19FriendWebViewApiHandler::showAddContactsPage, this,
        &KShare19FriendWebViewBridge::showAddContactsPage);
}

KShare19FriendWebViewApiHandler *KShare19FriendWebViewBridge::handler() const
{
    return apiHandler;
}

// Does nothing once the handlers are valid, so a repeated call does not register twice.
void KShare19FriendWebViewBridge::initHandlers()
{
    if (isHandlersValid() || !apiHandler)
        return;
    setHandler(QStringLiteral("share2019"), apiHandler);
    // Runs after setHandler(), so that the base finds "share2019" already registered.
    KxWebViewAsynJSObject::initHandlers();
}
