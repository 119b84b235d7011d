#pragma once

#include "zeqlite/kxwebviewasynjsobject.h"

// The bridge base of the host's common web widgets. Page calls enter through fromJSCall.
class KxCommonJsApi : public KxWebViewAsynJSObject
{
    Q_OBJECT

public:
    KxCommonJsApi(KxWebViewJsApiRunner *runner, QObject *parent = nullptr);

    // The entry of every page call; the plain form hands it to fromJSAsynCall unchanged.
    Q_INVOKABLE virtual void fromJSCall(const QString &callText);
};
