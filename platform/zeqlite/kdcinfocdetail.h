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
    // The installation's distribution channel, GUID and version, from the common settings.
    static QString getMC();
    static QString getGuid();
    static QString getVersion();
    // The second-generation hardware id; this host has one id only.
    static QString getHdid2();
    // The third-generation hardware id; the same one id here.
    static QString getHdid3();
    // The data collection's application type of a host application name: the host home's
    // dcinfo.ini "appTypes/<name>", 0 when it names none.
    static int appNameToAppType(const QString &appName);
};
