#pragma once

#include <QString>

// The host application's file-icon provider: an icon file per suffix. None is installed unless
// the host (or a test) hands one in.
class KFileIconProvider
{
public:
    virtual ~KFileIconProvider();
    // An empty path when the host has no icon file for the suffix.
    virtual QString iconFilePath(const QString &suffix) const = 0;

    static KFileIconProvider *applicationProvider();
    // The application does not take ownership.
    static void setApplicationProvider(KFileIconProvider *provider);
};
