#pragma once

#include "ui/preload/kpreloadeventbase.h"

// The first load of a task's container finished.
class KEventLoadUrl : public KPreLoadEventBase
{
public:
    KEventLoadUrl(const QString &pageKey, int loadTime, bool succeeded, bool preload,
        bool preloadContainer, bool firstLoad, int totalTime, int urlType);

    bool send();

private:
    int loadTime = 0;
    bool succeedFlag = false;
    bool firstLoadFlag = false;
    bool preloadContainerFlag = false;
    bool preloadFlag = false;
    // Ms from the request to the end of the load, -1 when the timer made the container.
    int totalTime = 0;
    int urlType = 0;
};
