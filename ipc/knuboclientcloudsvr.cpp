/*
 * Adds nothing to the account proxy but an event handler that ignores events.
 */
#include "ipc/knuboclientcloudsvr.h"

KNuboClientCloudSvr::KNuboClientCloudSvr(QObject *parent)
    : KCloudSvrProxy(parent)
{ }

void KNuboClientCloudSvr::onNuboEvent(const QString &, const QVariantMap &) { }
