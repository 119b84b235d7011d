/*
 * Converts between Qt, standard and C strings, with UTF-8 on the standard side.
 */
#include "core/stringhelpers.h"

#include <QUrl>

QString utf8ToQString(const std::string &text)
{
    // The size is passed along, so an embedded null character does not end the text early.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string qStringToUtf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string stdStringFromCString(const char *text)
{
    // A std::string must not be built from a null pointer.
    return text ? std::string(text) : std::string();
}

std::string stdStringFromUInt64(uint64_t number)
{
    return std::to_string(number);
}

QString percentEncoded(const QString &text)
{
    // Percent-encoding leaves only ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString mapText(const std::map<std::string, std::string> &map, const char *key)
{
    const auto found = map.find(key);
    return found == map.end() ? QString() : utf8ToQString(found->second);
}
