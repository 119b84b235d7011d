#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <json/value.h>

#include <memory>

class KxWebViewJsApiRunner;

// One call of the page: the call object (the page's arguments with "method" and "callback")
// and the JSON result that answers it. Copies share the call: whichever copy answers first
// answers it, later answers are ignored, and a call whose last copy goes away unanswered gets
// an error answer.
class KxWebViewJSContext
{
public:
    KxWebViewJSContext();
    ~KxWebViewJSContext();
    KxWebViewJSContext(const KxWebViewJSContext &other);
    KxWebViewJSContext &operator=(const KxWebViewJSContext &other);

    // Reads the call's JSON text; false (and an empty call) when it is not a JSON object.
    bool parse(const QString &json);

    // The values of the call object by key; a missing key gives the default.
    QVariant getValue(const QString &key, const QVariant &defaultValue = QVariant()) const;
    QVariantMap getMap(const QString &key) const;
    QVariantList getArray(const QString &key) const;

    QString method() const;
    QString callback() const;
    const Json::Value &callObject() const;

    Json::Value &result();
    const Json::Value &result() const;

    // Ties the call to the runner that answers it; `callback` names the call for the runner.
    void bindRunner(KxWebViewJsApiRunner *runner);
    KxWebViewJsApiRunner *runner() const;

    // Hands the result (ok) or an error object to the runner; false when already answered or
    // when there is nothing to answer to.
    bool answer(bool ok);
    bool isAnswered() const;

    // Whether other copies of this call exist (a page method kept it to answer later).
    bool isShared() const;

    static QString toJsonText(const Json::Value &value);
    static QVariant toVariant(const Json::Value &value);

private:
    struct Call;
    std::shared_ptr<Call> call;
    Json::Value resultValue;
};
