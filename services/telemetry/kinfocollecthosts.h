#pragma once

#include <QString>

// The deployment's collection hosts ("share", "dynamic", "overseas"), group "hosts" of the host
// home's "settings/infocollect.ini" as host or host:port. There are no defaults: without a host
// nothing is sent anywhere.
class KInfoCollectHosts
{
public:
    static QString host(const QString &name);
    // "http://<host><path>", or an empty text when the host is not set.
    static QString collectionUrl(const QString &name, const QString &path);
};
