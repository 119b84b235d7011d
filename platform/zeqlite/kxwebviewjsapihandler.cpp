/*
 * Turns a method name sent by a page into a direct call of a matching Qt meta-method. One
 * signature lookup serves both the check (hasPageMethod) and the call (doCallFunction), so the two
 * agree on what a page may reach. handleMethod tries the registered handlers first and falls back
 * to this object. Handlers are held weakly, so a destroyed one is skipped.
 */
#include "zeqlite/kxwebviewjsapihandler.h"

#include <QMetaMethod>

namespace {

int pageMethodIndex(const QObject *target, const QString &method)
{
    if (!target || method.isEmpty())
        return -1;
    // The lookup needs the exact normalized signature: "open" becomes "open(KxWebViewJSContext&)",
    // so an overload with other parameters is not found.
    const QByteArray signature = QMetaObject::normalizedSignature(
        (method + QStringLiteral("(KxWebViewJSContext&)")).toLatin1().constData());
    const QMetaObject *meta = target->metaObject();
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0)
        return -1;
    // Only public methods are page methods: private slots (IPC replies) stay out of reach.
    const QMetaMethod found = meta->method(index);
    // Signals count as public in the meta-object, so they need their own test, or a page could
    // emit them.
    if (found.access() != QMetaMethod::Public || found.methodType() == QMetaMethod::Signal)
        return -1;
    return index;
}

} // namespace

KxWebViewJSApiHandler::KxWebViewJSApiHandler(QObject *parent)
    : QObject(parent)
{ }

KxWebViewJSApiHandler::~KxWebViewJSApiHandler() = default;

QVariantMap KxWebViewJSApiHandler::parseContextArgs(KxWebViewJSContext &context, bool argsOnly)
{
    QVariantMap map = KxWebViewJSContext::toVariant(context.callObject()).toMap();
    if (argsOnly) {
        map.remove(QStringLiteral("method"));
        map.remove(QStringLiteral("callback"));
    }
    return map;
}

void KxWebViewJSApiHandler::initHandlers()
{
    handlersInitialized = true;
}

void KxWebViewJSApiHandler::setHandler(const QString &name, KxWebViewJSApiHandler *handler)
{
    // A null handler leaves an existing entry in place; a second handler under the same name
    // replaces the first.
    if (handler && handler != this)
        handlers.insert(name, handler);
}

KxWebViewJSApiHandler *KxWebViewJSApiHandler::findHandler(const QString &name) const
{
    return handlers.value(name).data();
}

bool KxWebViewJSApiHandler::isHandlersValid() const
{
    for (const QPointer<KxWebViewJSApiHandler> &handler : handlers) {
        if (handler)
            return true;
    }
    return false;
}

bool KxWebViewJSApiHandler::hasPageMethod(const QObject *target, const QString &method)
{
    return pageMethodIndex(target, method) >= 0;
}

bool KxWebViewJSApiHandler::doCallFunction(
    QObject *target, const QString &method, KxWebViewJSContext &context)
{
    const int index = pageMethodIndex(target, method);
    if (index < 0)
        return false;
    return target->metaObject()->method(index).invoke(target, Qt::DirectConnection,
        QArgument<KxWebViewJSContext &>("KxWebViewJSContext&", context));
}

bool KxWebViewJSApiHandler::handleMethod(const QString &method, KxWebViewJSContext &context)
{
    // Initialization runs again when no live handler is left, so an override that registers
    // handlers can restore them.
    if (!handlersInitialized || !isHandlersValid())
        initHandlers();
    // The map iterates in key order, so when two handlers have the method, the one with the
    // smaller name wins, whichever was registered first.
    for (const QPointer<KxWebViewJSApiHandler> &handler : handlers) {
        if (handler && hasPageMethod(handler, method))
            return doCallFunction(handler, method, context);
    }
    return doCallFunction(this, method, context);
}
