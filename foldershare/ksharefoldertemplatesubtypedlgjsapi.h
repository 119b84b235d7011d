#pragma once

#include "foldershare/ksharefoldercreatebasedlgjsapi.h"

// The template-subtype page's bridge: the invite page always follows the creation.
class KShareFolderTemplateSubTypeDlgJsApi : public KShareFolderCreateBaseDlgJsApi
{
    Q_OBJECT
public:
    using KShareFolderCreateBaseDlgJsApi::KShareFolderCreateBaseDlgJsApi;

public slots:
    void createFolderShareFinished(KxWebViewJSContext &context);
};
