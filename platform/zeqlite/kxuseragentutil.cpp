#include "zeqlite/kxuseragentutil.h"

#include <QSysInfo>

namespace {

QString &forcedUserAgent()
{
    static QString text;
    return text;
}

} // namespace

QString KxUserAgentUtil::getUserAgent()
{
    if (!forcedUserAgent().isEmpty())
        return forcedUserAgent();
    // The stand-in host names itself and its system; the real host adds its build details.
    return QStringLiteral("Mozilla/5.0 (%1; %2) MarloHost/1.0")
        .arg(QSysInfo::kernelType(), QSysInfo::currentCpuArchitecture());
}

void KxUserAgentUtil::setUserAgentForTest(const QString &userAgent)
{
    forcedUserAgent() = userAgent;
}
