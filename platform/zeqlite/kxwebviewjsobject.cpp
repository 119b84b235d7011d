/*
 * Takes the JSON text of a page call, runs the named method on this object and sends the result to
 * the callback that the call names. fromJSAsynCall parses and checks the call, then hands it to
 * invokePageMethod. The context is never bound to a runner here, so its own answer mechanism stays
 * silent and replies go through callbackToJS.
 */
#include "zeqlite/kxwebviewjsobject.h"

#include "zeqlite/kxwebviewjsapirunner.h"
#include "zeqlite/kxwebviewjsapihandler.h"

#include <QMetaMethod>

KxWebViewJSObject::KxWebViewJSObject(QObject *parent, KxWebViewJsApiRunner *value)
    : QObject(parent)
{
    setWebViewContainer(value);
}

KxWebViewJSObject::~KxWebViewJSObject() = default;

KxWebViewJsApiRunner *KxWebViewJSObject::webViewRunner() const
{
    return runnerObject ? runner : nullptr;
}

void KxWebViewJSObject::setWebViewContainer(KxWebViewJsApiRunner *value)
{
    runner = value;
    // Tracks the runner's lifetime; webViewRunner() returns null once that object is destroyed.
    runnerObject = dynamic_cast<QObject *>(value);
}

void KxWebViewJSObject::invokePageMethod(const QString &method, KxWebViewJSContext &context)
{
    const QByteArray signature = QMetaObject::normalizedSignature(
        (method + QStringLiteral("(KxWebViewJSContext&)")).toLatin1().constData());
    // metaObject() is virtual, so page methods declared in subclasses are found as well.
    const int index = metaObject()->indexOfMethod(signature.constData());
    if (index >= 0) {
        metaObject()->method(index).invoke(this, Qt::DirectConnection,
            QArgument<KxWebViewJSContext &>("KxWebViewJSContext&", context));
    }
    // The status starts as "ok" in fromJSAsynCall, so a method that leaves it alone reports
    // success. A method that sets "asyn" has to call callbackToJS itself later.
    if (context.result().get("callstatus", "").asString() != "asyn")
        replyToPage(context);
}

void KxWebViewJSObject::fromJSAsynCall(const QString &json)
{
    KxWebViewJSContext context;
    // parse replaces the call object only, so a status set before it survives.
    context.result()["callstatus"] = "ok";
    if (!context.parse(json)) {
        context.result()["callstatus"] = "error";
        context.result()["errormsg"] = "input json invalid";
        replyToPage(context);
        return;
    }
    const QString method = context.method();
    if (method.isEmpty()) {
        context.result()["callstatus"] = "error";
        context.result()["errormsg"] = "input json missing 'method' field";
        replyToPage(context);
        return;
    }
    // This check keeps non-public methods and signals out of reach; invokePageMethod looks up the
    // signature without testing access, so the check has to come first.
    if (KxWebViewJSApiHandler::hasPageMethod(this, method)) {
        invokePageMethod(method, context);
        return;
    }
    context.result()["callstatus"] = "error";
    context.result()["errormsg"] = "the method doesn't exist or the params doesn't match";
    replyToPage(context);
}

void KxWebViewJSObject::fromJSAsynCallBase64(const QString &base64Json)
{
    // Base64 text is plain ASCII, so Latin-1 loses nothing; the decoded bytes are read as UTF-8.
    fromJSAsynCall(QString::fromUtf8(QByteArray::fromBase64(base64Json.toLatin1())));
}

void KxWebViewJSObject::callbackToJS(const QString &callback, const QString &jsonText)
{
    KxWebViewJsApiRunner *target = webViewRunner();
    if (!target || callback.isEmpty())
        return;
    // A callback id of the runner's own stands for the promise of a page call.
    if (!target->answerJsCall(callback, true, jsonText))
        target->callbackToJS(callback, jsonText, false);
}

void KxWebViewJSObject::replyToPage(KxWebViewJSContext &context)
{
    const QString callback = context.callback();
    if (callback.isEmpty())
        return;
    callbackToJS(callback, KxWebViewJSContext::toJsonText(context.result()));
}
