#pragma once

#include <QString>

// Identity values of the host's data collection.
class KDcInfoCDetail
{
public:
    // The machine's hardware id: 32 upper-case hex digits.
    static QString getHdid();
    // The device uuid, in the 8-4-4-4-12 form without braces.
    static QString getUuid();
};
