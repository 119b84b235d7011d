#pragma once

#include "zeqlite/kxwebviewjsapihandler.h"

#include <QPointer>

class KxJSApiEventHandler;
class KxWebViewJsApiRunner;

// A page bridge whose page methods may answer later: a method that keeps a copy of its call
// context answers through publishResult; any other is answered with its result when it returns.
class KxWebViewAsynJSObject : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    KxWebViewAsynJSObject(QObject *parent, KxWebViewJsApiRunner *runner);
    ~KxWebViewAsynJSObject() override;

    KxJSApiEventHandler *eventHandler() const;
    KxWebViewJsApiRunner *webViewRunner() const;

    // Answers a call kept by a page method; a call is answered once, later answers are ignored.
    void publishResult(KxWebViewJSContext &context);

    virtual void setWebViewContainer(KxWebViewJsApiRunner *runner);
    // The page's call: a JSON object with "method", "callback" and the arguments.
    Q_INVOKABLE virtual void fromJSAsynCall(const QString &callText);
    Q_INVOKABLE virtual void fromJSAsynCallBase64(const QString &base64CallText);
    // asEvent: `name` is an event for the page's listeners; else a page function.
    virtual void callbackToJS(const QString &name, const QString &jsonText, bool asEvent = false);
    // fromJSAsynCall from the event loop, after the current call has returned.
    virtual void queueJSAsynCall(const QString &callText);

private:
    KxWebViewJsApiRunner *runner = nullptr;
    QPointer<QObject> runnerObject;
    KxJSApiEventHandler *events = nullptr;
};
