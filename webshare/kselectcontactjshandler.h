#pragma once

#include "webshare/marlojshandler.h"

class KxWebViewContainer;

// The bridge "clientAPI" of the select-contacts page: every page method of the share page, plus
// the page's cancel, confirm and add-contact requests as signals for the dialog.
class KSelectContactJsHandler : public MarloJsHandler
{
    Q_OBJECT

public:
    explicit KSelectContactJsHandler(KxWebViewContainer *container);
    ~KSelectContactJsHandler() override;

signals:
    void sigCancel();
    void sigConfirm();
    void sigShowAddContactDlg();

public slots:
    void cancel(KxWebViewJSContext &context);
    void confirm(KxWebViewJSContext &context);
    void showAddContactDlg(KxWebViewJSContext &context);
};
