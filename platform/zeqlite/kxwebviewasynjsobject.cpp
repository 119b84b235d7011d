/*
 * Runs a page's call from text to answer: parse it into a context, let handleMethod find the
 * method, then answer through the runner. Bad text and unhandled methods are answered at once with
 * an error. A handled call is answered on return unless its context was shared, in which case
 * publishResult does it later. The event handler is given the same runner.
 */
#include "zeqlite/kxwebviewasynjsobject.h"

#include "zeqlite/kxjsapieventhandler.h"
#include "zeqlite/kxwebviewjsapirunner.h"

#include <QTimer>

KxWebViewAsynJSObject::KxWebViewAsynJSObject(QObject *parent, KxWebViewJsApiRunner *value)
    : KxWebViewJSApiHandler(parent)
    , events(new KxJSApiEventHandler(nullptr, this))
{
    // In a constructor this virtual call reaches this class's own version, not a subclass
    // override.
    setWebViewContainer(value);
}

KxWebViewAsynJSObject::~KxWebViewAsynJSObject() = default;

KxJSApiEventHandler *KxWebViewAsynJSObject::eventHandler() const
{
    return events;
}

KxWebViewJsApiRunner *KxWebViewAsynJSObject::webViewRunner() const
{
    // runnerObject clears itself when the runner is destroyed, which guards the plain pointer. A
    // runner that is not a QObject counts as absent.
    return runnerObject ? runner : nullptr;
}

void KxWebViewAsynJSObject::setWebViewContainer(KxWebViewJsApiRunner *value)
{
    runner = value;
    runnerObject = dynamic_cast<QObject *>(value);
    events->setRunner(value);
}

void KxWebViewAsynJSObject::publishResult(KxWebViewJSContext &context)
{
    // A context that already has a runner keeps it.
    if (!context.runner() && webViewRunner())
        context.bindRunner(webViewRunner());
    context.answer(true);
}

void KxWebViewAsynJSObject::fromJSAsynCall(const QString &callText)
{
    KxWebViewJSContext context;
    // Bound before parsing, so the error answer also has a runner.
    context.bindRunner(webViewRunner());
    if (!context.parse(callText)) {
        context.result()["callstatus"] = "error";
        context.result()["errormsg"] = "input json invalid";
        context.answer(false);
        return;
    }
    if (!handleMethod(context.method(), context)) {
        context.result()["callstatus"] = "error";
        context.result()["errormsg"] = "the method doesn't exist or the params doesn't match";
        context.answer(false);
        return;
    }
    // A page method that kept a copy answers later through publishResult.
    if (!context.isShared())
        context.answer(true);
}

void KxWebViewAsynJSObject::fromJSAsynCallBase64(const QString &base64CallText)
{
    // The decoded bytes are read as UTF-8, so e30= becomes {} and text beyond ASCII survives.
    fromJSAsynCall(QString::fromUtf8(QByteArray::fromBase64(base64CallText.toLatin1())));
}

void KxWebViewAsynJSObject::callbackToJS(const QString &name, const QString &jsonText, bool asEvent)
{
    if (KxWebViewJsApiRunner *target = webViewRunner())
        target->callbackToJS(name, jsonText, asEvent);
}

void KxWebViewAsynJSObject::queueJSAsynCall(const QString &callText)
{
    QPointer<KxWebViewAsynJSObject> guard(this);
    QTimer::singleShot(0, this, [guard, callText] {
        if (guard)
            guard->fromJSAsynCall(callText);
    });
}
