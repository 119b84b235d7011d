#pragma once

#include "zeqlite/kxwebviewjscontext.h"

#include <QObject>
#include <QPointer>

class KxWebViewJsApiRunner;

// A page bridge that answers through the page's callback function: the call names it in
// "callback", and the bridge calls callbackToJS with it. Page methods are public slots or
// invokable methods `name(KxWebViewJSContext&)`; a method that answers later sets the result's
// "callstatus" to "asyn".
class KxWebViewJSObject : public QObject
{
    Q_OBJECT

public:
    KxWebViewJSObject(QObject *parent, KxWebViewJsApiRunner *runner);
    ~KxWebViewJSObject() override;

    KxWebViewJsApiRunner *webViewRunner() const;

    virtual void setWebViewContainer(KxWebViewJsApiRunner *runner);
    virtual void invokePageMethod(const QString &method, KxWebViewJSContext &context);
    Q_INVOKABLE virtual void fromJSAsynCall(const QString &json);
    Q_INVOKABLE virtual void fromJSAsynCallBase64(const QString &base64Json);
    // Calls the page function `callback` with the text.
    virtual void callbackToJS(const QString &callback, const QString &jsonText);

protected:
    // Sends the result to the call's callback, when the call names one.
    void replyToPage(KxWebViewJSContext &context);

private:
    KxWebViewJsApiRunner *runner = nullptr;
    QPointer<QObject> runnerObject;
};
