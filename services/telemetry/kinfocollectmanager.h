#pragma once

#include "services/telemetry/kcollectinfocontroldefault.h"

#include <QMap>
#include <QMutex>

class KInfoCollectBase;
class KShareFileDlgInfoCollector;

// The process-wide telemetry control and its registry of collectors, one per collector class.
class KInfoCollectManager : public KCollectInfoControlDefault
{
public:
    static KInfoCollectManager *instance();

    // Made on the first call and kept; never null.
    KShareFileDlgInfoCollector *shareFileDlgCollector();

private:
    KInfoCollectManager();
    ~KInfoCollectManager() override;

    QMutex registryMutex;
    QMap<QString, KInfoCollectBase *> registry;
};
