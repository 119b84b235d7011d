/*
 * Hands out identity texts as new[] arrays through a C interface; the release function applies the
 * matching delete[].
 */
#include "zeq/zeqcollectdetail.h"

#include "zeqlite/kdcinfocdetail.h"

#include <QString>

#include <cstring>

namespace {

QString detailText(int detail)
{
    switch (detail) {
    case 1:
        return KDcInfoCDetail::getVersion();
    case 2:
        return KDcInfoCDetail::getMC();
    case 4:
        return KDcInfoCDetail::getGuid();
    case 5:
        return KDcInfoCDetail::getHdid();
    case 6:
        return KDcInfoCDetail::getUuid();
    default:
        return QString();
    }
}

} // namespace

WCHAR *_zeq_GetCollectDetail(int detail)
{
    const QString text = detailText(detail);
    auto *copy = new WCHAR[size_t(text.size()) + 1];
    // utf16() ends in a zero, so size + 1 units include the terminator; an empty text becomes a
    // single zero.
    std::memcpy(copy, text.utf16(), (size_t(text.size()) + 1) * sizeof(WCHAR));
    return copy;
}

void _zeq_ReleaseCollectDetail(WCHAR *text)
{
    delete[] text;
}
