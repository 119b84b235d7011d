/*
 * Plays the engine side of a container without rendering: it records what the container sends and
 * lets a caller trigger what a page would do. Bridge calls go out through the container's
 * dispatcher, whose signals fill the answer and push lists in order of arrival. A load starts in
 * two steps, state at once and notice from the event loop, and ends when finishLoad or
 * crashRenderProcess is called. Let the event loop run between a load and finishLoad, or the start
 * notice follows the finish.
 */
#include "zeqlite/kxfakewebpage.h"

#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/webview/kxwebviewdispatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace {

// The brackets let a bare value parse as a document: 5 becomes [5], and element 0 gives 5 back.
QJsonValue parsePayload(const QString &text)
{
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"));
    // Text that is not JSON comes back as a string; empty text parses as an empty array and gives
    // an empty string.
    if (!document.isArray() || document.array().isEmpty())
        return QJsonValue(text);
    return document.array().at(0);
}

QString argsText(const QJsonValue &args)
{
    // Inside an array an undefined value would turn into null, so a call without arguments sends
    // an empty object.
    if (args.isUndefined())
        return QStringLiteral("{}");
    const QByteArray wrapped = QJsonDocument(QJsonArray { args }).toJson(QJsonDocument::Compact);
    // Strips the brackets: true is wrapped as [true], 6 bytes, and mid(1, 4) leaves true.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

KxFakeWebPage::KxFakeWebPage(KxWebViewContainer *owner)
    : QObject(owner)
    , container(owner)
{
    // The dispatcher must exist by now; the container creates it before its backend.
    connect(container->dispatcher(), &KxWebViewDispatcher::answered, this,
        [this](const QString &callId, bool ok, const QString &text) {
            answerList.append({ callId, ok, parsePayload(text) });
        });
    connect(container->dispatcher(), &KxWebViewDispatcher::pushed, this,
        [this](const QString &name, const QString &text, bool isEvent) {
            pushList.append({ name, text, isEvent });
        });
}

QString KxFakeWebPage::call(
    const QString &objectName, const QString &method, const QJsonValue &args)
{
    const QString callId = QStringLiteral("page-%1").arg(++nextCallId);
    if (!names.contains(objectName)) {
        // The page has no such window object: the script fails before anything is sent.
        QJsonObject error;
        error.insert(
            QStringLiteral("errormsg"), QStringLiteral("window.%1 is undefined").arg(objectName));
        // The failure is recorded before the id is returned, so answersTo finds it at once.
        answerList.append({ callId, false, error });
        return callId;
    }
    container->dispatcher()->call(objectName, method, argsText(args), callId);
    return callId;
}

QList<KxFakeWebPage::Answer> KxFakeWebPage::answers() const
{
    return answerList;
}

// More than one entry means the call was answered repeatedly; an empty list means no answer yet.
QList<KxFakeWebPage::Answer> KxFakeWebPage::answersTo(const QString &callId) const
{
    QList<Answer> found;
    for (const Answer &answer : answerList) {
        if (answer.callId == callId)
            found << answer;
    }
    return found;
}

QList<KxFakeWebPage::Push> KxFakeWebPage::pushes() const
{
    return pushList;
}

QList<QJsonValue> KxFakeWebPage::events(const QString &name) const
{
    QList<QJsonValue> payloads;
    for (const Push &push : pushList) {
        if (push.isEvent && push.name == name)
            payloads << parsePayload(push.jsonText);
    }
    return payloads;
}

QStringList KxFakeWebPage::functionCalls(const QString &name) const
{
    QStringList texts;
    for (const Push &push : pushList) {
        if (!push.isEvent && push.name == name)
            texts << push.jsonText;
    }
    return texts;
}

QStringList KxFakeWebPage::bridgeNames() const
{
    return names;
}

void KxFakeWebPage::startLoad(const QUrl &url)
{
    shownUrl = url;
    loading = true;
    rendererRunning = true;
    urls << url;
    // The container is the timer's context, so the notice is dropped if the container is destroyed
    // first.
    QPointer<KxWebViewContainer> guard(container);
    QTimer::singleShot(0, container, [guard, url] {
        if (guard)
            guard->notifyLoadStarted(url);
    });
}

void KxFakeWebPage::finishLoad(bool ok, const QString &errorText, int errorCode)
{
    // Lowered before the notice, so a slot that starts another load from it leaves the flag true.
    loading = false;
    container->notifyLoadFinished(ok, errorText, errorCode);
}

void KxFakeWebPage::followLink(const QUrl &url)
{
    // The click is announced before the load. The load bypasses loadURL, so the container's
    // loadedUrl keeps the earlier request while currentUrl moves on.
    container->notifyLinkClicked(url, true);
    startLoad(url);
}

void KxFakeWebPage::crashRenderProcess(
    KxWebViewRenderProcessAbnormalTermination status, int exitCode)
{
    loading = false;
    rendererRunning = false;
    // A crash sends no loadFinished, only the render-process notices.
    container->notifyRenderProcessEnded(status, exitCode);
}

QList<QUrl> KxFakeWebPage::loadedUrls() const
{
    return urls;
}

QList<QNetworkCookie> KxFakeWebPage::cookies() const
{
    return cookieList;
}

QList<QUrl> KxFakeWebPage::cookieUrls() const
{
    return cookieUrlList;
}

QStringList KxFakeWebPage::scripts() const
{
    return scriptList;
}

bool KxFakeWebPage::allowsAllOrigins() const
{
    return allowAll;
}

bool KxFakeWebPage::isLoading() const
{
    return loading;
}

void KxFakeWebPage::load(const QUrl &url)
{
    startLoad(url);
}

void KxFakeWebPage::stop()
{
    loading = false;
}

QUrl KxFakeWebPage::currentUrl() const
{
    return shownUrl;
}

void KxFakeWebPage::runJavaScript(const QString &script)
{
    scriptList << script;
}

void KxFakeWebPage::setCookie(const QUrl &url, const QNetworkCookie &cookie)
{
    // The two lists grow together: entry i of one belongs to entry i of the other.
    cookieUrlList << url;
    cookieList << cookie;
}

void KxFakeWebPage::setAllowAllOrigins(bool allow)
{
    allowAll = allow;
}

void KxFakeWebPage::setBridgeNames(const QStringList &value)
{
    names = value;
}

qint64 KxFakeWebPage::renderProcessPid() const
{
    // No process runs: the fake renderer reports no id.
    return 0;
}

KxFakeWebPage *KxFakeWebPage::fakePage()
{
    return this;
}
