#pragma once

#include "services/telemetry/kinfocollectbase.h"

// The suite's usual collector: module path "/orvix/revozuviro/app", collection URL on the host's
// "info" domain.
class KInfoCollectorImpl : public KInfoCollectBase
{
public:
    explicit KInfoCollectorImpl(KCollectInfoControl *control);
    ~KInfoCollectorImpl() override;

    void sendNamed(const QString &action, const QStringList &values, bool sample) override;
    void sendWorkboard(const QString &workboard, const QString &userId, const QString &action,
        const QStringList &values, bool sample) override;
};
