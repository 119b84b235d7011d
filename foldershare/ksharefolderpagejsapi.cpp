/*
 * Turns the page's start and retry calls into signals for the dialog and answers the login query
 * in place, by filling the call's result.
 */
#include "foldershare/ksharefolderpagejsapi.h"

#include "foldershare/sharefolderpagecalls.h"

KShareFolderPageJsApi::KShareFolderPageJsApi(KxWebViewJsApiRunner *runner)
    : KxCommonJsApi(runner, nullptr)
{ }

void KShareFolderPageJsApi::notifyWebPageInitialed(KxWebViewJSContext &)
{
    emit webPageInitialed();
}

void KShareFolderPageJsApi::checkUserLoginInfo(KxWebViewJSContext &context)
{
    fillUserLoginInfo(context.result());
}

void KShareFolderPageJsApi::retry(KxWebViewJSContext &)
{
    emit sigRetry();
}
