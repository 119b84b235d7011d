#pragma once

#include <QString>

#include <string>

// The model keeps its texts as QString; the request and reply records carry them as UTF-8.
namespace nubosimtext {

inline QString text(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

inline std::string utf8(const QString &value)
{
    return value.toStdString();
}

} // namespace nubosimtext
