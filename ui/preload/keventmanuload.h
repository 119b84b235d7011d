#pragma once

#include "ui/preload/kpreloadeventbase.h"

// A container was requested.
class KEventManuLoad : public KPreLoadEventBase
{
public:
    KEventManuLoad(const QString &pageKey, int preloadTime);

    bool send();

private:
    // Ms until the armed timer would fire: negative once it fired, 0 when none was armed.
    int preloadTime = 0;
};
