#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <string>

QString utf8ToQString(const std::string &text);
std::string qStringToUtf8(const QString &text);
// A null pointer gives the empty text.
std::string stdStringFromCString(const char *text);
std::string stdStringFromUInt64(uint64_t number);
// The text percent-encoded for a query value (UTF-8, only unreserved characters kept).
QString percentEncoded(const QString &text);
// The value of a reply map's key as text; the empty text when the key is missing.
QString mapText(const std::map<std::string, std::string> &map, const char *key);
