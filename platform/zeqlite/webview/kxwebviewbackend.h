#pragma once

#include <QNetworkCookie>
#include <QStringList>
#include <QUrl>

class KxFakeWebPage;

// What a web-view container needs of the engine that shows its page.
class KxWebViewBackend
{
public:
    virtual ~KxWebViewBackend() = default;

    virtual void load(const QUrl &url) = 0;
    virtual void stop() = 0;
    // The address of the document the view shows now.
    virtual QUrl currentUrl() const = 0;
    virtual void runJavaScript(const QString &script) = 0;
    virtual void setCookie(const QUrl &url, const QNetworkCookie &cookie) = 0;
    virtual void setAllowAllOrigins(bool allow) = 0;
    // The bridge objects the page may reach as window.<name>.
    virtual void setBridgeNames(const QStringList &names) = 0;
    virtual qint64 renderProcessPid() const = 0;
    virtual KxFakeWebPage *fakePage() { return nullptr; }
};
