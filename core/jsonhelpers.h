#pragma once

#include <QJsonObject>
#include <QString>

#include <json/value.h>

#include <cstdint>

// Values read out of JSON answers; numbers beyond the target range are clamped to it.
QString jsonValueToString(const Json::Value &value, const QString &defaultValue);
uint64_t jsonValueToUInt64(const Json::Value &value, uint64_t defaultValue);
QString jsonStringByKey(const Json::Value &object, const QString &key, const QString &defaultValue);
uint64_t jsonUInt64ByKey(const Json::Value &object, const QString &key, uint64_t defaultValue);
// The object as one line of JSON text.
QString compactJson(const QJsonObject &object);
