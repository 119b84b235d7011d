#pragma once

#include "zeqlite/kxwebviewjsapihandler.h"

// The add-contacts page's one method of "share2019"; the page does its work with the cloud.
class KAddContactsWebViewApiHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT
public:
    explicit KAddContactsWebViewApiHandler(QObject *parent = nullptr);

    QString reloadCallbackName() const { return callbackName; }

public slots:
    void setReloadDataCallback(KxWebViewJSContext &context);

private:
    QString callbackName;
};
