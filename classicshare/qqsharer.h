#pragma once

#include "win/comshell.h"

#include <QObject>
#include <QString>

// Hands one file to QQ's send-to-friend command of its shell context-menu extension.
class QQSharer : public QObject
{
    Q_OBJECT
public:
    // Negative when a step failed or the extension is filtered; zero or more otherwise, also
    // when the extension's menu has no send-to-friend command.
    HRESULT sendToQQFriend(const QString &filePath);
};
