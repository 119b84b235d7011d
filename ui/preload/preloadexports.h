#pragma once

#include <QString>

class KxWebViewContainer;
class QObject;
class QWidget;

// The bodies of the module's three preload exports; the exported functions only forward here.

// Queues the preparation of one container for the page key. The before-load and after-load
// methods take a QPointer<KxWebViewContainer> and return bool; they are called by name just
// before and after the container starts loading the URL.
void preloadBrowserContainer(const QString &pageKey, const QString &url, int implType,
    const QString &webViewName, QObject *beforeLoadReceiver, const QString &beforeLoadMethod,
    QObject *afterLoadReceiver, const QString &afterLoadMethod);

// The oldest prepared container of the page key, now owned by the parent (when given); the
// container is created on the spot when its delay has not yet run out. Null when none is queued.
KxWebViewContainer *getBrowserContainer(const QString &pageKey, QWidget *parent);

// Saves the statistics of every page key this module used and deletes their tasks.
void uninitPreLoadModule();
