/*
 * Empties the host home, fixes the drawing scale and writes the login record, which has to come
 * after the emptying.
 */
#include "support/signedinhome.h"

#include "win/hosthome.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>

bool SignedInHome::reset(const QString &sessionId)
{
    QDir(win::hostHomeDir()).removeRecursively();
    KLiteStyle::setDpiScaleForTest(1.0);
    KNuboIpcLoginCache login;
    login.userId = QStringLiteral("u-7");
    login.sessionId = sessionId;
    login.isLogined = true;
    return saveLoginCache(login);
}
