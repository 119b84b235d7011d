#pragma once

#include "webshare/marlojshandler.h"

class KxWebViewContainer;

// The bridge "clientAPI" of the add-contact page: the page methods of the share page only.
class KAddContactJsHandler : public MarloJsHandler
{
    Q_OBJECT

public:
    explicit KAddContactJsHandler(KxWebViewContainer *container);
    ~KAddContactJsHandler() override;
};
