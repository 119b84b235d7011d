#pragma once

#include "zeqlite/kxwebviewtypes.h"
#include "zeqlite/webview/kxwebviewbackend.h"

#include <QJsonValue>
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QStringList>
#include <QUrl>

class KxWebViewContainer;

// The page of a container on the fake engine (no rendering). A test plays the page: it calls
// bridge methods as window.<name>.call would, reads the answers and what was pushed to the
// page, and decides how loads end and when the render process dies.
class KxFakeWebPage : public QObject, public KxWebViewBackend
{
    Q_OBJECT

public:
    struct Answer
    {
        QString callId;
        bool ok = false;
        QJsonValue value;
    };

    // An event for the page's listeners (isEvent) or a call of the page function `name`.
    struct Push
    {
        QString name;
        QString jsonText;
        bool isEvent = false;
    };

    explicit KxFakeWebPage(KxWebViewContainer *container);

    // window.<objectName>.call(method, args); returns the call's id for the answer.
    QString call(const QString &objectName, const QString &method,
        const QJsonValue &args = QJsonValue(QJsonValue::Undefined));
    QList<Answer> answers() const;
    QList<Answer> answersTo(const QString &callId) const;

    QList<Push> pushes() const;
    // The parsed payloads of the events of that name, in order.
    QList<QJsonValue> events(const QString &name) const;
    // The texts handed to the page function of that name, in order.
    QStringList functionCalls(const QString &name) const;
    // The window.<name> objects the page has.
    QStringList bridgeNames() const;

    // The load under way ends; a failure reports the error text and code first.
    void finishLoad(bool ok = true, const QString &errorText = QString(), int errorCode = 0);
    // The page moves to another address by itself (a followed link), and loads it.
    void followLink(const QUrl &url);
    void crashRenderProcess(
        KxWebViewRenderProcessAbnormalTermination status = KxWebViewRenderProcessCrashed,
        int exitCode = 139);

    QList<QUrl> loadedUrls() const;
    QList<QNetworkCookie> cookies() const;
    QList<QUrl> cookieUrls() const;
    QStringList scripts() const;
    bool allowsAllOrigins() const;
    bool isLoading() const;

    void load(const QUrl &url) override;
    void stop() override;
    QUrl currentUrl() const override;
    void runJavaScript(const QString &script) override;
    void setCookie(const QUrl &url, const QNetworkCookie &cookie) override;
    void setAllowAllOrigins(bool allow) override;
    void setBridgeNames(const QStringList &names) override;
    qint64 renderProcessPid() const override;
    KxFakeWebPage *fakePage() override;

private:
    void startLoad(const QUrl &url);

    KxWebViewContainer *container;
    QUrl shownUrl;
    bool loading = false;
    bool rendererRunning = false;
    bool allowAll = false;
    int nextCallId = 0;
    QStringList names;
    QList<Answer> answerList;
    QList<Push> pushList;
    QList<QUrl> urls;
    QList<QNetworkCookie> cookieList;
    QList<QUrl> cookieUrlList;
    QStringList scriptList;
};
