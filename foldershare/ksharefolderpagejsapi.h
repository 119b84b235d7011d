#pragma once

#include "zeqlite/kxcommonjsapi.h"
#include "zeqlite/kxwebviewjscontext.h"

// What the bridges of the share-folder creation pages answer alike: the page's start, the
// logged-in user and the retry request.
class KShareFolderPageJsApi : public KxCommonJsApi
{
    Q_OBJECT
public:
    explicit KShareFolderPageJsApi(KxWebViewJsApiRunner *runner);

signals:
    void webPageInitialed();
    void sigRetry();

public slots:
    void notifyWebPageInitialed(KxWebViewJSContext &context);
    void checkUserLoginInfo(KxWebViewJSContext &context);
    void retry(KxWebViewJSContext &context);
};
