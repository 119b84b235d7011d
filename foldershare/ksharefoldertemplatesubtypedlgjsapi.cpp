/*
 * Ends a creation with the invite flag set, whatever the page sends.
 */
#include "foldershare/ksharefoldertemplatesubtypedlgjsapi.h"

void KShareFolderTemplateSubTypeDlgJsApi::createFolderShareFinished(KxWebViewJSContext &context)
{
    finishCreation(context, true);
}
