#pragma once

#include "webshare/marlojshandler.h"

class KxWebViewContainer;

// The bridge "clientAPI" of the member-permission page: every page method of the share page;
// its selectContacts asks the permission dialog, not the share dialog, for the contacts page.
class KPermissionJsHandler : public MarloJsHandler
{
    Q_OBJECT

public:
    explicit KPermissionJsHandler(KxWebViewContainer *container);
    ~KPermissionJsHandler() override;

signals:
    void sigShowContactsDlg();

public slots:
    // Found before the inherited page method of the same name by the dispatch by name.
    void selectContacts(KxWebViewJSContext &context);
};
