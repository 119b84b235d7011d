/*
 * Remembers the callback name the page registers; a call without arguments, or with a callbackName
 * that cannot become text, keeps the earlier name.
 */
#include "share19/kaddcontactswebviewapihandler.h"

KAddContactsWebViewApiHandler::KAddContactsWebViewApiHandler(QObject *parent)
    : KxWebViewJSApiHandler(parent)
{ }

void KAddContactsWebViewApiHandler::setReloadDataCallback(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context, true);
    const QVariant name = args.value(QStringLiteral("callbackName"));
    if (!args.isEmpty() && name.canConvert<QString>())
        callbackName = name.toString();
}
