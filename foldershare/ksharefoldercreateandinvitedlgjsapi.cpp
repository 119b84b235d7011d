/*
 * Ends a creation with the invite choice the page sends.
 */
#include "foldershare/ksharefoldercreateandinvitedlgjsapi.h"

void KShareFolderCreateAndInviteDlgJsApi::createFolderShareFinished(KxWebViewJSContext &context)
{
    finishCreation(context, pageInvite(context));
}
