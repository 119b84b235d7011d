/*
 * Declares the script bridge, which creates its API handler with itself as parent and watches it
 * through a QPointer, so handler() can return null.
 */
#pragma once

#include "zeqlite/kxwebviewasynjsobject.h"

#include <QPointer>

class KAddContactsWebViewApiHandler;

// The add-contacts page's object "share2019".
class KAddContactsWebViewBridge : public KxWebViewAsynJSObject
{
    Q_OBJECT
public:
    KAddContactsWebViewBridge(QObject *parent, KxWebViewJsApiRunner *runner);

    KAddContactsWebViewApiHandler *handler() const;
    void initHandlers() override;

private:
    QPointer<KAddContactsWebViewApiHandler> apiHandler;
};
