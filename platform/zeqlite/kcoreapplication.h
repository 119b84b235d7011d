#pragma once

#include <QApplication>

class KAppTranslators;
class KCloudSvrProxy;
class KDcInfoC;
class KDocumentFormatService;
class KDomainMgr;

// The host's application object: it owns the translation manager and hands out the host
// services that modules use. Services not handed in are null.
class KCoreApplication : public QApplication
{
    Q_OBJECT

public:
    KCoreApplication(int &argc, char **argv);
    ~KCoreApplication() override;

    // The running application object when it is a KCoreApplication, else null.
    static KCoreApplication *instance();

    KAppTranslators *translator() const;

    KDomainMgr *getDomainMgr() const;
    KCloudSvrProxy *getAccountSDK() const;
    KDcInfoC *getDcInfo() const;
    // The document-format table; a host may hand out none.
    virtual KDocumentFormatService *documentFormatService() const;

    // The application does not take ownership of what is handed in.
    void setDomainMgr(KDomainMgr *domainMgr);
    void setAccountSDK(KCloudSvrProxy *accountSdk);
    void setDcInfo(KDcInfoC *dcInfo);
    void setDocumentFormatService(KDocumentFormatService *service);

private:
    KAppTranslators *translators = nullptr;
    KDomainMgr *domainMgr = nullptr;
    KCloudSvrProxy *accountSdk = nullptr;
    KDcInfoC *dcInfo = nullptr;
    KDocumentFormatService *formatService = nullptr;
};
