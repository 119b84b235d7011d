#pragma once

#include "zeqlite/webview/kxwebviewbackend.h"

#include <QObject>
#include <QPointer>

class KxWebEnginePage;
class KxWebView;
class KxWebViewContainer;
class QWebChannel;
class QWebEngineView;

// The Chromium engine of a container: a QWebEngineView in the container's view, one web
// channel holding the container's dispatcher, and the page-side bridge script injected into
// every document.
class KxWebEngineBackend : public QObject, public KxWebViewBackend
{
    Q_OBJECT

public:
    KxWebEngineBackend(KxWebViewContainer *container, KxWebView *view);
    ~KxWebEngineBackend() override;

    void load(const QUrl &url) override;
    void stop() override;
    QUrl currentUrl() const override;
    void runJavaScript(const QString &script) override;
    void setCookie(const QUrl &url, const QNetworkCookie &cookie) override;
    void setAllowAllOrigins(bool allow) override;
    void setBridgeNames(const QStringList &names) override;
    qint64 renderProcessPid() const override;

private:
    void installScripts();

    KxWebViewContainer *container;
    QPointer<QWebEngineView> engineView;
    KxWebEnginePage *page = nullptr;
    QWebChannel *channel = nullptr;
    QStringList names;
};
