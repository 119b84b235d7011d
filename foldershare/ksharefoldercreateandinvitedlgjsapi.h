#pragma once

#include "foldershare/ksharefoldercreatebasedlgjsapi.h"

// The create-and-invite page's bridge: the page decides whether the invite page follows.
class KShareFolderCreateAndInviteDlgJsApi : public KShareFolderCreateBaseDlgJsApi
{
    Q_OBJECT
public:
    using KShareFolderCreateBaseDlgJsApi::KShareFolderCreateBaseDlgJsApi;

public slots:
    void createFolderShareFinished(KxWebViewJSContext &context);
};
