#include "ipc/kuseravatarmgr.h"

KUserAvatarMgr::KUserAvatarMgr(QObject *parent)
    : QObject(parent)
{ }
