#pragma once

#include "zeqlite/kxwebviewjscontext.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

// A set of page methods: public slots `name(KxWebViewJSContext&)` that the page calls by name.
// A handler may hold further handlers (setHandler); a call goes to the first handler that has
// the method, else to this object.
class KxWebViewJSApiHandler : public QObject
{
    Q_OBJECT

public:
    explicit KxWebViewJSApiHandler(QObject *parent = nullptr);
    ~KxWebViewJSApiHandler() override;

    // The call's arguments: with argsOnly, the call object without "method" and "callback".
    static QVariantMap parseContextArgs(KxWebViewJSContext &context, bool argsOnly = true);

    virtual void initHandlers();
    virtual void setHandler(const QString &name, KxWebViewJSApiHandler *handler);
    virtual KxWebViewJSApiHandler *findHandler(const QString &name) const;
    virtual bool isHandlersValid() const;
    // Runs the page method on `target`; false when `target` has no such public page method.
    virtual bool doCallFunction(
        QObject *target, const QString &method, KxWebViewJSContext &context);
    // Runs the page method named by the call on the handler that has it; false when none has.
    virtual bool handleMethod(const QString &method, KxWebViewJSContext &context);

    // Whether `target` has a public page method of that name.
    static bool hasPageMethod(const QObject *target, const QString &method);

private:
    QMap<QString, QPointer<KxWebViewJSApiHandler>> handlers;
    bool handlersInitialized = false;
};
