/*
 * Keeps an ordered list of page function names per event and sends each event to the runner, first
 * as an event and then as one call per subscribed function. Subscriptions are independent of the
 * runner and survive a change of it. When a runner that is a QObject is destroyed, dispatching
 * stops.
 */
#include "zeqlite/kxjsapieventhandler.h"

#include "zeqlite/kxwebviewjsapirunner.h"

#include <QPointer>

KxJSApiEventHandler::KxJSApiEventHandler(KxWebViewJsApiRunner *runner, QObject *parent)
    : QObject(parent)
{
    setRunner(runner);
}

void KxJSApiEventHandler::setRunner(KxWebViewJsApiRunner *value)
{
    runner = value;
    // A runner that is not a QObject gives null here and its end goes unnoticed, so replace it
    // before deleting it.
    QObject *object = dynamic_cast<QObject *>(value);
    runnerObject = object;
    if (object) {
        connect(object, &QObject::destroyed, this, [this, object] {
            // Connections to earlier runners stay, so only the end of the current one may clear
            // the pointers.
            if (runnerObject == object) {
                runner = nullptr;
                runnerObject = nullptr;
            }
        });
    }
}

KxWebViewJsApiRunner *KxJSApiEventHandler::liveRunner() const
{
    return runner;
}

void KxJSApiEventHandler::addEventListener(
    const QString &eventName, const QString &callbackName, bool once)
{
    QList<Listener> &list = subscriptions[eventName];
    for (Listener &listener : list) {
        if (listener.callbackName == callbackName) {
            // Subscribing the same function again keeps its place and changes only the once flag.
            listener.once = once;
            return;
        }
    }
    list.append({ callbackName, once });
}

void KxJSApiEventHandler::removeEventListener(const QString &eventName, const QString &callbackName)
{
    QList<Listener> &list = subscriptions[eventName];
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).callbackName == callbackName)
            list.removeAt(i);
    }
}

QStringList KxJSApiEventHandler::listeners(const QString &eventName) const
{
    QStringList names;
    for (const Listener &listener : subscriptions.value(eventName))
        names << listener.callbackName;
    return names;
}

void KxJSApiEventHandler::dispatchEvent(const QString &eventName, const QString &jsonText)
{
    KxWebViewJsApiRunner *target = liveRunner();
    if (!target)
        return;
    target->callbackToJS(eventName, jsonText, true);
    QList<Listener> &list = subscriptions[eventName];
    // Calls run from a copy, after the once entries are removed, so a nested dispatch or
    // subscription change cannot disturb this loop or repeat those entries.
    const QList<Listener> current = list;
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).once)
            list.removeAt(i);
    }
    for (const Listener &listener : current) {
        if (!listener.callbackName.isEmpty())
            target->callbackToJS(listener.callbackName, jsonText, false);
    }
}
