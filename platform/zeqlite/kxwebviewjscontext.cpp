/*
 * Holds one page call as JSON and delivers at most one answer to it. Copies share the call object,
 * the runner and the answered flag through one Call, while each copy carries its own result. The
 * usual path is parse, bindRunner, filling result() and then answer(). When the last copy goes
 * away, Call's destructor tries to send an error if nothing was delivered before.
 */
#include "zeqlite/kxwebviewjscontext.h"

#include "zeqlite/kxwebviewjsapirunner.h"

#include <QObject>
#include <QPointer>

#include <json/reader.h>
#include <json/writer.h>

#include <sstream>

struct KxWebViewJSContext::Call
{
    Json::Value object = Json::Value(Json::objectValue);
    KxWebViewJsApiRunner *runner = nullptr;
    // Null once the runner (a QObject) is gone, so that a late answer goes nowhere.
    QPointer<QObject> runnerObject;
    bool answered = false;

    // The raw pointer is used only while the guarded one is set; a runner that is not a QObject
    // therefore counts as gone from the start.
    bool runnerAlive() const { return runner && runnerObject; }

    bool deliver(bool ok, const QString &text)
    {
        if (answered)
            return false;
        const QString callback = QString::fromStdString(object.get("callback", "").asString());
        // Leaves the call unanswered, so an answer given after a runner has been bound can still
        // go out.
        if (callback.isEmpty() || !runnerAlive())
            return false;
        // Set before the runner is called, so that an answer made from within the runner's own
        // code is refused instead of being sent twice.
        answered = true;
        // An id the runner does not know is taken as the name of a page function. That function is
        // called for a success only.
        if (!runner->answerJsCall(callback, ok, text) && ok)
            runner->callbackToJS(callback, text, false);
        return true;
    }

    ~Call()
    {
        // The page waits for exactly one answer; a call dropped unanswered must not leave it
        // hanging.
        if (!answered) {
            Json::Value error(Json::objectValue);
            error["callstatus"] = "error";
            error["errormsg"] = "the call was dropped without an answer";
            deliver(false, KxWebViewJSContext::toJsonText(error));
        }
    }
};

KxWebViewJSContext::KxWebViewJSContext()
    : call(std::make_shared<Call>())
    , resultValue(Json::objectValue)
{ }

KxWebViewJSContext::~KxWebViewJSContext() = default;

// The result is copied by value: a change to result() in one copy does not show in the others, and
// the copy that answers sends its own.
KxWebViewJSContext::KxWebViewJSContext(const KxWebViewJSContext &other) = default;

KxWebViewJSContext &KxWebViewJSContext::operator=(const KxWebViewJSContext &other) = default;

bool KxWebViewJSContext::parse(const QString &json)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const QByteArray bytes = json.toUtf8();
    Json::Value parsed;
    std::string errors;
    const bool read
        = reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &parsed, &errors);
    // Valid JSON such as [1,2] is refused too, because the getters look up members by name. The
    // reset to an empty object is seen by all copies of the call.
    if (!read || !parsed.isObject()) {
        call->object = Json::Value(Json::objectValue);
        return false;
    }
    call->object = parsed;
    return true;
}

QVariant KxWebViewJSContext::toVariant(const Json::Value &value)
{
    // Integers keep their 64 bits instead of passing through a double. Arrays and objects are
    // converted recursively: {"a":[1,true]} becomes a map whose "a" is a list of 1 and true.
    switch (value.type()) {
    case Json::nullValue:
        return QVariant();
    case Json::intValue:
        return QVariant(qlonglong(value.asInt64()));
    case Json::uintValue:
        return QVariant(qulonglong(value.asUInt64()));
    case Json::realValue:
        return QVariant(value.asDouble());
    case Json::stringValue:
        return QVariant(QString::fromStdString(value.asString()));
    case Json::booleanValue:
        return QVariant(value.asBool());
    case Json::arrayValue: {
        QVariantList list;
        for (const Json::Value &item : value)
            list << toVariant(item);
        return list;
    }
    case Json::objectValue: {
        QVariantMap map;
        for (const std::string &name : value.getMemberNames())
            map.insert(QString::fromStdString(name), toVariant(value[name]));
        return map;
    }
    }
    return QVariant();
}

QString KxWebViewJSContext::toJsonText(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return QString::fromStdString(Json::writeString(builder, value));
}

QVariant KxWebViewJSContext::getValue(const QString &key, const QVariant &defaultValue) const
{
    const std::string name = key.toStdString();
    // The default stands in for a missing key only; a key that is present with the value null
    // gives an invalid QVariant.
    if (!call->object.isMember(name))
        return defaultValue;
    return toVariant(call->object[name]);
}

QVariantMap KxWebViewJSContext::getMap(const QString &key) const
{
    return getValue(key).toMap();
}

QVariantList KxWebViewJSContext::getArray(const QString &key) const
{
    return getValue(key).toList();
}

QString KxWebViewJSContext::method() const
{
    return QString::fromStdString(call->object.get("method", "").asString());
}

QString KxWebViewJSContext::callback() const
{
    // A callback that is not a string counts as no callback.
    const Json::Value value = call->object.get("callback", "");
    return value.isString() ? QString::fromStdString(value.asString()) : QString();
}

const Json::Value &KxWebViewJSContext::callObject() const
{
    return call->object;
}

Json::Value &KxWebViewJSContext::result()
{
    return resultValue;
}

const Json::Value &KxWebViewJSContext::result() const
{
    return resultValue;
}

void KxWebViewJSContext::bindRunner(KxWebViewJsApiRunner *runner)
{
    call->runner = runner;
    // The runner interface does not derive from QObject, so this casts across to the QObject part
    // of the implementing object; without one the result is null and runner() returns null.
    call->runnerObject = dynamic_cast<QObject *>(runner);
}

KxWebViewJsApiRunner *KxWebViewJSContext::runner() const
{
    return call->runnerAlive() ? call->runner : nullptr;
}

bool KxWebViewJSContext::answer(bool ok)
{
    if (ok)
        return call->deliver(true, toJsonText(resultValue));
    // Works on a copy, so result() stays as the page method left it. A status already set is kept:
    // {"errormsg":"x"} goes out with "callstatus":"error" added, and a result that is not an
    // object is replaced by one with just the status.
    Json::Value error = resultValue.isObject() ? resultValue : Json::Value(Json::objectValue);
    if (!error.isMember("callstatus"))
        error["callstatus"] = "error";
    return call->deliver(false, toJsonText(error));
}

bool KxWebViewJSContext::isAnswered() const
{
    return call->answered;
}

bool KxWebViewJSContext::isShared() const
{
    // The caller's own copy counts as one, so 2 after a page method has returned means that the
    // method kept a copy.
    return call.use_count() > 1;
}
