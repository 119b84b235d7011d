#pragma once

#include "zeqlite/kxjsapieventhandler.h"
#include "zeqlite/kxwebviewasynjsobject.h"

// A page bridge for the web-view tests: an immediate method, a deferred one, one that runs a
// nested call, a subscription and a private slot the page must not reach.
class WebViewTestBridge : public KxWebViewAsynJSObject
{
    Q_OBJECT

public:
    WebViewTestBridge(QObject *parent, KxWebViewJsApiRunner *runner)
        : KxWebViewAsynJSObject(parent, runner)
    { }

    int echoCount = 0;
    bool secretReached = false;
    KxWebViewJSContext saved;

    void answerSaved(const QString &value)
    {
        saved.result()["value"] = value.toStdString();
        publishResult(saved);
    }

public slots:
    void echo(KxWebViewJSContext &context)
    {
        ++echoCount;
        const QVariantMap args = parseContextArgs(context, true);
        context.result()["echo"] = args.value(QStringLiteral("text")).toString().toStdString();
        context.result()["argCount"] = args.size();
    }

    void later(KxWebViewJSContext &context) { saved = context; }

    // Echoes after whatever the test joined to nested(), as a nested event loop would run it.
    void nest(KxWebViewJSContext &context)
    {
        emit nested();
        echo(context);
    }

    void subscribe(KxWebViewJSContext &context)
    {
        const QVariantMap args = parseContextArgs(context, true);
        eventHandler()->addEventListener(QStringLiteral("refreshPageListener"),
            args.value(QStringLiteral("callbackName")).toString(), false);
    }

signals:
    void nested();

private slots:
    void secret(KxWebViewJSContext &context)
    {
        Q_UNUSED(context);
        secretReached = true;
    }
};
