#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class KxWebViewContainer;

// The one object of a container that the page reaches. The page's window.<name>.call(method,
// args) arrives in call(); the dispatcher hands it to the object registered under <name> and
// sends the answer back through answered(). Events and page-function calls go out through
// pushed(). Calls are taken only while the view shows the trusted page the container loaded.
class KxWebViewDispatcher : public QObject
{
    Q_OBJECT

public:
    explicit KxWebViewDispatcher(KxWebViewContainer *container);

    // pageMethods: when not empty, the only methods the page may call on the object.
    void registerObject(
        const QString &name, QObject *object, const QStringList &pageMethods = QStringList());
    QStringList objectNames() const;

    // True for the dispatcher's own callback ids, whether or not the call is still open.
    bool answerCall(const QString &callbackId, bool ok, const QString &jsonText);
    void push(const QString &name, const QString &jsonText, bool isEvent);

    // Whether the view shows the page the container loaded and that page may use the bridge.
    bool isPageTrusted() const;

public slots:
    void call(const QString &target, const QString &method, const QString &argsJson,
        const QString &pageCallId);
    // As call(), but an answer given during the call comes back as the result, {"ok", "text"},
    // in the reply the page gets anyway, not as one more message; a later one through answered().
    QVariantMap callNow(const QString &target, const QString &method, const QString &argsJson,
        const QString &pageCallId);

signals:
    void answered(const QString &pageCallId, bool ok, const QString &jsonText);
    void pushed(const QString &name, const QString &jsonText, bool isEvent);

private:
    struct Capture
    {
        QString pageCallId;
        QVariantMap answer;
    };

    void refuse(const QString &pageCallId, const QString &reason);
    void deliver(const QString &pageCallId, bool ok, const QString &jsonText);
    void callPlainObject(
        QObject *object, const QString &method, const QString &argsJson, const QString &callbackId);

    KxWebViewContainer *container;
    QMap<QString, QPointer<QObject>> objects;
    QHash<QString, QStringList> allowedMethods;
    // Open calls: the callback id handed to the bridge -> the page's id of the call.
    QHash<QString, QString> openCalls;
    quint64 nextCallNumber = 0;
    // The call of callNow under way; a nested event loop inside it may run another one.
    Capture *capture = nullptr;
    // The trust of the last loaded address: the check reads the file system.
    mutable QUrl checkedUrl;
    mutable bool checkedUrlTrusted = false;
};
