/*
 * Turns JSON values of whatever type into text or unsigned numbers, with a default for what can't
 * be converted. The by-key functions only find the member and leave the conversion to the value
 * functions, so a member that is present but null gives the default just as a missing one does.
 */
#include "core/jsonhelpers.h"

#include <QJsonDocument>

#include <json/writer.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Decimal digits only; a number past the range gives the largest value.
uint64_t decimalTextToUInt64(const std::string &text)
{
    if (text.empty())
        return 0;
    uint64_t result = 0;
    constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
    bool clamped = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // The loop goes on after clamping because a later character that isn't a digit must still
        // turn the result into 0.
        if (clamped)
            continue;
        // Tests for overflow before it can happen. With result 1844674407370955161, digit 5 just
        // fits and gives the largest value, while digit 6 clamps.
        if (result > (max - digit) / 10) {
            clamped = true;
            result = max;
            continue;
        }
        result = result * 10 + digit;
    }
    return result;
}

// Converting a double outside the target range is undefined in C++, so NaN and both ends are
// handled before the cast. The cast drops the fraction: 2.9 gives 2.
uint64_t realToUInt64(double real, uint64_t defaultValue)
{
    if (std::isnan(real))
        return defaultValue;
    if (real <= 0.0)
        return 0;
    // 2^64 is exactly representable; anything at or above it does not fit.
    if (real >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(real);
}

} // namespace

QString jsonValueToString(const Json::Value &value, const QString &defaultValue)
{
    switch (value.type()) {
    case Json::intValue:
        return QString::number(static_cast<qint64>(value.asInt64()));
    case Json::uintValue:
        return QString::number(static_cast<quint64>(value.asUInt64()));
    case Json::realValue:
        // Six significant digits are kept, so 1234567.0 becomes "1.23457e+06".
        return QString::number(value.asDouble(), 'g', 6);
    case Json::stringValue:
        return QString::fromStdString(value.asString());
    case Json::booleanValue:
        return value.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::objectValue: {
        Json::StreamWriterBuilder builder;
        builder["commentStyle"] = "None";
        builder["indentation"] = "";
        return QString::fromStdString(Json::writeString(builder, value));
    }
    case Json::nullValue:
    case Json::arrayValue:
    default:
        return defaultValue;
    }
}

// The default isn't used for every bad input: a negative integer gives it, but a negative real
// gives 0, and so does text that is empty or not all digits, such as "12x".
uint64_t jsonValueToUInt64(const Json::Value &value, uint64_t defaultValue)
{
    switch (value.type()) {
    case Json::intValue: {
        const Json::Int64 number = value.asInt64();
        return number < 0 ? defaultValue : static_cast<uint64_t>(number);
    }
    case Json::uintValue:
        return value.asUInt64();
    case Json::realValue:
        return realToUInt64(value.asDouble(), defaultValue);
    case Json::stringValue:
        return decimalTextToUInt64(value.asString());
    default:
        return defaultValue;
    }
}

QString jsonStringByKey(const Json::Value &object, const QString &key, const QString &defaultValue)
{
    // Checked first because isMember may be asked only of an object or a null value.
    if (!object.isObject())
        return defaultValue;
    const std::string name = key.toStdString();
    if (!object.isMember(name))
        return defaultValue;
    return jsonValueToString(object[name], defaultValue);
}

uint64_t jsonUInt64ByKey(const Json::Value &object, const QString &key, uint64_t defaultValue)
{
    if (!object.isObject())
        return defaultValue;
    const std::string name = key.toStdString();
    if (!object.isMember(name))
        return defaultValue;
    return jsonValueToUInt64(object[name], defaultValue);
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
