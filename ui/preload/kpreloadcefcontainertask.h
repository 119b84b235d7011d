#pragma once

#include "ui/preload/kpreloadtaskbase.h"
#include "zeqlite/kxwebviewtypes.h"

#include <QElapsedTimer>
#include <QPointer>

class KxWebViewContainer;

// Prepares one web-view container: created without parent and not owned by the task; the
// requester takes it over.
class KPreloadCefContainerTask : public KPreloadTaskBase
{
    Q_OBJECT

public:
    KPreloadCefContainerTask(QObject *parent, const QString &pageKey, const QString &url,
        int implType, const QString &webViewName, QObject *beforeLoadReceiver,
        const QString &beforeLoadMethod, QObject *afterLoadReceiver,
        const QString &afterLoadMethod);
    ~KPreloadCefContainerTask() override;

    // Does nothing while the container lives.
    void createBrowser() override;
    bool isBrowserCreated() override { return browserCreated; }
    KxWebViewContainer *webViewContainer() const;

private slots:
    void onLoadFinished(bool ok);
    void onLoadStart();
    void onBrowserCreated();
    void onLoadError(const QString &url, const QString &errorText, int errorCode, bool &handled);
    void onWebViewAbnormal(KxWebViewRenderProcessAbnormalTermination status);

private:
    void cefBrowserCreateSucceed();
    // Calls the method by name, on this thread, with the container.
    void callReceiver(QObject *receiver, const QString &method);
    void postPopupProcess(
        const QString &process, const QString &result, const QString &error, int loadTime);

    int implType = 0;
    bool browserCreated = false;
    bool firstLoadPending = true;
    QString webViewName;
    QPointer<KxWebViewContainer> container;
    QElapsedTimer createClock;
};
