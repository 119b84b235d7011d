/*
 * Stores pointers to host services and gives them back unchanged, with no locking and no signal
 * when one is replaced. Only the translation manager is made here, in the constructor; the other
 * pointers stay null until their setter runs, so a host sets them before modules ask.
 */
#include "zeqlite/kcoreapplication.h"

#include "hux/kapptranslators.h"

KCoreApplication::KCoreApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , translators(new KAppTranslators(this))
{ }

KCoreApplication::~KCoreApplication() = default;

KCoreApplication *KCoreApplication::instance()
{
    // The cast accepts null, so a call before any application object exists also gives null.
    return qobject_cast<KCoreApplication *>(QCoreApplication::instance());
}

KAppTranslators *KCoreApplication::translator() const
{
    return translators;
}

KDomainMgr *KCoreApplication::getDomainMgr() const
{
    return domainMgr;
}

KCloudSvrProxy *KCoreApplication::getAccountSDK() const
{
    return accountSdk;
}

KDcInfoC *KCoreApplication::getDcInfo() const
{
    return dcInfo;
}

void KCoreApplication::setDomainMgr(KDomainMgr *value)
{
    domainMgr = value;
}

void KCoreApplication::setAccountSDK(KCloudSvrProxy *value)
{
    accountSdk = value;
}

void KCoreApplication::setDcInfo(KDcInfoC *value)
{
    dcInfo = value;
}

KDocumentFormatService *KCoreApplication::documentFormatService() const
{
    return formatService;
}

void KCoreApplication::setDocumentFormatService(KDocumentFormatService *service)
{
    formatService = service;
}
