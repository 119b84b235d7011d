#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>

class KxWebViewJsApiRunner;

// Pushes named events with a JSON payload to the page: to the page's `on(event, ...)`
// listeners, and to the page functions subscribed through addEventListener.
class KxJSApiEventHandler : public QObject
{
    Q_OBJECT

public:
    explicit KxJSApiEventHandler(KxWebViewJsApiRunner *runner, QObject *parent = nullptr);

    void setRunner(KxWebViewJsApiRunner *runner);

    // once: the subscription ends after its first event.
    void addEventListener(const QString &eventName, const QString &callbackName, bool once);
    void removeEventListener(const QString &eventName, const QString &callbackName);
    QStringList listeners(const QString &eventName) const;

    // Delivers the event; dropped when the page is gone.
    void dispatchEvent(const QString &eventName, const QString &jsonText);

private:
    struct Listener
    {
        QString callbackName;
        bool once = false;
    };

    KxWebViewJsApiRunner *liveRunner() const;

    KxWebViewJsApiRunner *runner = nullptr;
    QObject *runnerObject = nullptr;
    QMap<QString, QList<Listener>> subscriptions;
};
