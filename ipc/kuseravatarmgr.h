#pragma once

#include <QObject>

// The cache of user avatars, owned by the IPC client.
class KUserAvatarMgr : public QObject
{
    Q_OBJECT
public:
    explicit KUserAvatarMgr(QObject *parent = nullptr);
};
