#pragma once

#include "webshare/marlojshandler.h"

#include <QVariantMap>

class KxWebViewContainer;

// The bridge "clientAPI" of the enterprise-creation page: the share page's methods and the
// report of a created enterprise.
class KCreateEnterpriseJsHandler : public MarloJsHandler
{
    Q_OBJECT

public:
    explicit KCreateEnterpriseJsHandler(KxWebViewContainer *container);
    ~KCreateEnterpriseJsHandler() override;

signals:
    void createEnterpriseSuccess(QVariantMap params);

public slots:
    void createEnterpriseSuccess(KxWebViewJSContext &context);
};
