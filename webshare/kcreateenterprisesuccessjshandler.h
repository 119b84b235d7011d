#pragma once

#include "webshare/marlojshandler.h"

class KxWebViewContainer;

// The bridge "clientAPI" of the page that reports a new enterprise: the share page's methods
// and the request to enter the enterprise's edition.
class KCreateEnterpriseSuccessJsHandler : public MarloJsHandler
{
    Q_OBJECT

public:
    explicit KCreateEnterpriseSuccessJsHandler(KxWebViewContainer *container);
    ~KCreateEnterpriseSuccessJsHandler() override;

signals:
    void enterEnterpriseEdition(QString enterpriseId, QString groupId);

public slots:
    void enterEnterpriseEdition(KxWebViewJSContext &context);
};
