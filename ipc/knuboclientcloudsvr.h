#pragma once

#include "zeqlite/kcloudsvrproxy.h"

// The host account proxy as the IPC client owns it.
class KNuboClientCloudSvr : public KCloudSvrProxy
{
    Q_OBJECT
public:
    explicit KNuboClientCloudSvr(QObject *parent = nullptr);

    void onNuboEvent(const QString &eventName, const QVariantMap &args) override;
};
