#pragma once

#include "nuboipc/krpcresponse.h"
#include "zeqlite/kxwebviewjsobject.h"

#include <QString>

class KxWebViewContainer;

// The bridge of the link settings page ("settingLink"): the page reads the document's file id
// and the user's membership, sends authenticated requests to the cloud services through the
// cloud process, reports usage, and tells the dialog when it is ready, goes back or closes.
class KSettingWebViewBridge : public KxWebViewJSObject
{
    Q_OBJECT
public:
    KSettingWebViewBridge(QObject *parent, KxWebViewContainer *container);
    ~KSettingWebViewBridge() override;

    void setFileId(const QString &fileId);

    // Shared with the members page's bridge: the cloud process's membership page, and an answer
    // written compactly to the page's callback (nothing is sent when it cannot be written).
    static void openUpgradePage();
    static void answerCallback(
        KxWebViewJSObject &bridge, const QString &callback, const Json::Value &answer);

signals:
    void jsClose();
    void jsBackToLink();
    void jsDataReady();

public slots:
    void getFileId(KxWebViewJSContext &context);
    void getMemberInfo(KxWebViewJSContext &context);
    void backToLink(KxWebViewJSContext &context);
    void httpCall(KxWebViewJSContext &context);
    void showUpgradeVip(KxWebViewJSContext &context);
    void onDataReady(KxWebViewJSContext &context);
    void sendInfoCollect(KxWebViewJSContext &context);
    void close(KxWebViewJSContext &context);

    void onSendAuthHttpRequestCompleted(bool ok, QString callId, KRpcResponse reply);

private:
    // The page's callback hears that its request ended without an answer.
    void answerFailure(const QString &callback, const char *message);

    QString fileId;
};
