/*
 * Passes page calls on; a subclass can override fromJSCall to step in first.
 */
#include "zeqlite/kxcommonjsapi.h"

KxCommonJsApi::KxCommonJsApi(KxWebViewJsApiRunner *runner, QObject *parent)
    : KxWebViewAsynJSObject(parent, runner)
{ }

void KxCommonJsApi::fromJSCall(const QString &callText)
{
    fromJSAsynCall(callText);
}
