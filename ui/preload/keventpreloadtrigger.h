#pragma once

#include "ui/preload/kpreloadeventbase.h"

// A task's delay timer fired.
class KEventPreloadTrigger : public KPreLoadEventBase
{
public:
    KEventPreloadTrigger(const QString &pageKey, int interval);

    // False when it could not be sent.
    bool send();

private:
    // Ms from arming the timer to its firing.
    int interval = 0;
};
