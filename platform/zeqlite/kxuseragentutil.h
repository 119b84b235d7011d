#pragma once

#include <QString>

// The user-agent text that the host's web views send.
class KxUserAgentUtil
{
public:
    static QString getUserAgent();

    // An empty text returns to the host's own.
    static void setUserAgentForTest(const QString &userAgent);
};
