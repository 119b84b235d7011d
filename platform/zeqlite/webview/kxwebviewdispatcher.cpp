/*
 * Carries calls from a web page to registered native objects and brings their answers back. A call
 * passes the page check and the object's method list, gets a fresh callback id, and goes on as
 * JSON text to one of three known bridge classes or, for other objects, straight to a method found
 * through Qt's meta-object system. The answer returns by callback id through answerCall, which
 * finds the page's own id in openCalls. From there deliver either stores it for a callNow under
 * way or emits answered. The page is checked when a call comes in and again when its answer goes
 * out.
 */
#include "zeqlite/webview/kxwebviewdispatcher.h"

#include "zeqlite/kxcommonjsapi.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/kxwebviewjsobject.h"
#include "zeqlite/webview/kxwebvieworiginpolicy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QSize>

namespace {

// Marks the ids made in call(), so that answerCall can return false for an id that came from
// elsewhere.
const QString callbackPrefix = QStringLiteral("kxcall:");

QString errorText(const QString &message)
{
    QJsonObject error;
    error.insert(QStringLiteral("callstatus"), QStringLiteral("error"));
    error.insert(QStringLiteral("errormsg"), message);
    return QString::fromUtf8(QJsonDocument(error).toJson(QJsonDocument::Compact));
}

QJsonValue parseArgs(const QString &argsJson)
{
    // Wrapped in an array so that a bare value (a number, a text) parses as well.
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + argsJson.toUtf8() + QByteArray("]"));
    // Empty text gives no element and "1,2" gives two, so both count as undefined, just like text
    // that does not parse.
    if (!document.isArray() || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().at(0);
}

// The first class of the chain that is Qt's own: its methods are not page methods.
int firstOwnMethod(const QMetaObject *meta)
{
    const QMetaObject *qtBase = meta;
    while (qtBase && qtBase->className()[0] != 'Q')
        qtBase = qtBase->superClass();
    // methodCount includes inherited methods, so it is also the index of the first method declared
    // below the Qt class; deleteLater and the like stay out of the page's reach.
    return qtBase ? qtBase->methodCount() : 0;
}

// False tells the caller to try the next overload; out is written only on success.
bool convertArgument(const QJsonValue &value, int type, QVariant &out)
{
    QVariant variant = value.toVariant();
    if (type == QMetaType::QSize) {
        // A size may come as {"width":3,"height":4} or as [3,4]; a missing height reads as 0.
        const QVariantMap map = variant.toMap();
        const QVariantList list = variant.toList();
        if (map.contains(QStringLiteral("width")))
            out = QSize(map.value(QStringLiteral("width")).toInt(),
                map.value(QStringLiteral("height")).toInt());
        else if (list.size() == 2)
            out = QSize(list.at(0).toInt(), list.at(1).toInt());
        else
            return false;
        return true;
    }
    // A string parameter receives an object or array as compact JSON text, since the general
    // conversion below cannot turn a map into a string.
    if (type == QMetaType::QString && (value.isObject() || value.isArray())) {
        out = QString::fromUtf8(value.isObject()
                ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        return true;
    }
    if (type == QMetaType::QVariant) {
        out = variant;
        return true;
    }
    if (!variant.convert(type))
        return false;
    out = variant;
    return true;
}

} // namespace

KxWebViewDispatcher::KxWebViewDispatcher(KxWebViewContainer *owner)
    : QObject(owner)
    , container(owner)
{ }

// The object is held through a QPointer and not owned: once it is deleted, call() finds null and
// answers "no such object". Registering a name again replaces the object and its method list
// together.
void KxWebViewDispatcher::registerObject(
    const QString &name, QObject *object, const QStringList &pageMethods)
{
    if (name.isEmpty())
        return;
    if (object) {
        objects.insert(name, object);
        allowedMethods.insert(name, pageMethods);
    } else {
        objects.remove(name);
        allowedMethods.remove(name);
    }
}

QStringList KxWebViewDispatcher::objectNames() const
{
    return objects.keys();
}

bool KxWebViewDispatcher::isPageTrusted() const
{
    const QUrl loaded = container->loadedUrl();
    // The cached verdict holds while the loaded address stays the same. An empty address is judged
    // each time, because checkedUrl is also empty before the first check.
    if (loaded != checkedUrl || checkedUrl.isEmpty()) {
        checkedUrl = loaded;
        checkedUrlTrusted = KxWebViewOriginPolicy::isTrustedPage(loaded);
    }
    // The shown address is compared on every call, outside the cache, so a main frame that has
    // moved to another page loses the bridge even while the cached verdict is still true.
    return checkedUrlTrusted
        && KxWebViewOriginPolicy::isSamePage(loaded, container->getMainFrameLoadedUrl());
}

void KxWebViewDispatcher::refuse(const QString &pageCallId, const QString &reason)
{
    KxLoggerLite::writeError(QStringLiteral("zeqlite"),
        QStringLiteral("KxWebViewContainer %1: page call refused (%2), page %3")
            .arg(container->objectName(), reason,
                container->getMainFrameLoadedUrl().toString(QUrl::RemoveQuery)));
    // A refused call is answered as an error too, so the page is not left waiting for it.
    deliver(pageCallId, false, errorText(reason));
}

void KxWebViewDispatcher::deliver(const QString &pageCallId, bool ok, const QString &jsonText)
{
    // Only the first answer to the captured call is kept, as a filled map is no longer empty. A
    // second answer, or one for another call, goes out as a signal.
    if (capture && capture->answer.isEmpty() && capture->pageCallId == pageCallId) {
        capture->answer = { { QStringLiteral("ok"), ok }, { QStringLiteral("text"), jsonText } };
        return;
    }
    emit answered(pageCallId, ok, jsonText);
}

QVariantMap KxWebViewDispatcher::callNow(const QString &target, const QString &method,
    const QString &argsJson, const QString &pageCallId)
{
    // Captures nest like a stack: a callNow run inside another puts its own in place and then
    // restores the outer one. The pointer must be reset before mine goes out of scope. The result
    // is an empty map when the object has not answered yet.
    Capture *outer = capture;
    Capture mine { pageCallId, QVariantMap() };
    capture = &mine;
    call(target, method, argsJson, pageCallId);
    capture = outer;
    return mine.answer;
}

void KxWebViewDispatcher::call(const QString &target, const QString &method,
    const QString &argsJson, const QString &pageCallId)
{
    // Checked before the name is looked up, so an untrusted page gets the same reply whether or
    // not the object exists.
    if (!isPageTrusted()) {
        refuse(pageCallId, QStringLiteral("the page may not use the native bridge"));
        return;
    }
    QObject *object = objects.value(target).data();
    if (!object) {
        deliver(pageCallId, false, errorText(QStringLiteral("no such object: ") + target));
        return;
    }
    const QStringList allowed = allowedMethods.value(target);
    if (!allowed.isEmpty() && !allowed.contains(method)) {
        refuse(pageCallId, QStringLiteral("the page may not call ") + method);
        return;
    }
    const QString callbackId = callbackPrefix + QString::number(++nextCallNumber);
    // Entered before the object runs, because it may answer at once and answerCall ignores an id
    // that is not open.
    openCalls.insert(callbackId, pageCallId);

    const QJsonValue args = parseArgs(argsJson);
    QJsonObject callObject;
    // For the first call, to method "m", {"a":1} becomes
    // {"a":1,"callback":"kxcall:1","method":"m"}; a bare 5 travels as "params":5 instead.
    if (args.isObject())
        callObject = args.toObject();
    else if (!args.isUndefined() && !args.isNull())
        callObject.insert(QStringLiteral("params"), args);
    // Inserted after the page's own keys, so an argument named "method" or "callback" is
    // overwritten and cannot replace the method name that was just checked.
    callObject.insert(QStringLiteral("method"), method);
    callObject.insert(QStringLiteral("callback"), callbackId);
    const QString callText
        = QString::fromUtf8(QJsonDocument(callObject).toJson(QJsonDocument::Compact));

    if (auto *common = qobject_cast<KxCommonJsApi *>(object))
        common->fromJSCall(callText);
    else if (auto *bridge = qobject_cast<KxWebViewAsynJSObject *>(object))
        bridge->fromJSAsynCall(callText);
    else if (auto *classic = qobject_cast<KxWebViewJSObject *>(object))
        classic->fromJSAsynCall(callText);
    else
        callPlainObject(object, method, argsJson, callbackId);
}

void KxWebViewDispatcher::callPlainObject(
    QObject *object, const QString &method, const QString &argsJson, const QString &callbackId)
{
    // An array is spread over the parameters: [1,2] fills two and [[1,2]] passes one array.
    // Another value fills one; undefined, null and {} mean no arguments.
    const QJsonValue args = parseArgs(argsJson);
    QJsonArray positional;
    if (args.isArray())
        positional = args.toArray();
    else if (!args.isUndefined() && !args.isNull()
        && !(args.isObject() && args.toObject().isEmpty()))
        positional.append(args);

    const QMetaObject *meta = object->metaObject();
    for (int i = firstOwnMethod(meta); i < meta->methodCount(); ++i) {
        const QMetaMethod candidate = meta->method(i);
        // Signals need their own test because they count as public methods. The limit of 4 matches
        // the size of the arrays below.
        if (candidate.access() != QMetaMethod::Public
            || candidate.methodType() == QMetaMethod::Signal
            || candidate.name() != method.toLatin1()
            || candidate.parameterCount() != positional.size() || candidate.parameterCount() > 4)
            continue;
        // The values must outlive the invoke, since the generic arguments only point into them.
        QVariant values[4];
        bool converted = true;
        for (int p = 0; p < candidate.parameterCount() && converted; ++p)
            converted = convertArgument(positional.at(p), candidate.parameterType(p), values[p]);
        // With several overloads of the same name and count, the first whose arguments all convert
        // is the one called.
        if (!converted)
            continue;
        QGenericArgument arguments[4];
        for (int p = 0; p < candidate.parameterCount(); ++p)
            arguments[p] = QGenericArgument(values[p].typeName(), values[p].constData());
        QVariant returned;
        const int returnType = candidate.returnType();
        QGenericReturnArgument returnArgument;
        if (returnType != QMetaType::Void && returnType != QMetaType::UnknownType) {
            // Gives invoke a default-built value of the return type to write into. For a void or
            // unregistered type, returned stays invalid and the page gets null.
            returned = QVariant(returnType, nullptr);
            returnArgument = QGenericReturnArgument(returned.typeName(), returned.data());
        }
        // A direct call runs on this thread and has finished, with returned filled, before the
        // next statement.
        candidate.invoke(object, Qt::DirectConnection, returnArgument, arguments[0], arguments[1],
            arguments[2], arguments[3]);
        // A JSON document needs an object or array at its root, so a plain value is wrapped and
        // the brackets are cut off again: 7 becomes [7], then 7.
        const QJsonValue result = QJsonValue::fromVariant(returned);
        const QString text = result.isObject()
            ? QString::fromUtf8(QJsonDocument(result.toObject()).toJson(QJsonDocument::Compact))
            : result.isArray()
            ? QString::fromUtf8(QJsonDocument(result.toArray()).toJson(QJsonDocument::Compact))
            : QString::fromUtf8(QJsonDocument(QJsonArray { result }).toJson(QJsonDocument::Compact))
                  .mid(1)
                  .chopped(1);
        answerCall(callbackId, true, text.isEmpty() ? QStringLiteral("null") : text);
        return;
    }
    answerCall(callbackId, false,
        errorText(QStringLiteral("the method doesn't exist or the params doesn't match")));
}

bool KxWebViewDispatcher::answerCall(const QString &callbackId, bool ok, const QString &jsonText)
{
    if (!callbackId.startsWith(callbackPrefix))
        return false;
    // The first answer closes the call; a later one for the same id changes nothing but still
    // returns true.
    const auto open = openCalls.find(callbackId);
    if (open == openCalls.end())
        return true;
    // Copied before the erase, which invalidates the iterator. Erasing before delivery keeps a
    // receiver that calls back in from answering the same call twice.
    const QString pageCallId = open.value();
    openCalls.erase(open);
    // An answer meant for the trusted page is not handed to whatever the view shows now.
    if (isPageTrusted())
        deliver(pageCallId, ok, jsonText);
    return true;
}

void KxWebViewDispatcher::push(const QString &name, const QString &jsonText, bool isEvent)
{
    if (name.isEmpty() || !isPageTrusted())
        return;
    emit pushed(name, jsonText, isEvent);
}
