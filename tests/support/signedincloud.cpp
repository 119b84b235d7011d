/*
 * Prepares the host home, the login record and the seed file before it starts the simulator, which
 * gets the seed's path as an argument. The home is emptied first, so that the login record written
 * afterwards stays. A failure in one of these three steps returns its text at once, without
 * starting the simulator; otherwise the result is the simulator's own.
 */
#include "support/signedincloud.h"

#include "hux/kcmc.h"
#include "support/nubosimprocess.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QFile>

QString SignedInCloud::start(NuboSimProcess &sim, const QString &seedFolder, bool verified)
{
    if (!QDir(win::hostHomeDir()).removeRecursively())
        return QStringLiteral("cannot empty the host home");
    hux::kcmc::setForTest(
        QStringLiteral("UserSecureIdentityVerify"), QStringLiteral("support"), true);
    KNuboIpcLoginCache login;
    // The id and name repeat those of the seed's user below, so that the host and the simulator
    // agree on who is logged in.
    login.userId = QStringLiteral("1001");
    login.nickname = QStringLiteral("Sample User");
    login.isLogined = true;
    if (!saveLoginCache(login))
        return QStringLiteral("cannot write the login record");

    const QString seed = QDir(seedFolder).filePath(QStringLiteral("seed.json"));
    QFile seedFile(seed);
    if (!seedFile.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + seed;
    seedFile.write(QStringLiteral(R"({ "nuboVersion": "11.3.0.9",
        "user": { "id": "1001", "name": "Sample User", "loggedIn": true, "verified": %1 },
        "files": [], "links": [], "groups": [ { "id": "g200", "name": "My Space", "status": "private", "members": [] } ],
        "shareFolders": [] })")
                       .arg(verified ? QStringLiteral("true") : QStringLiteral("false"))
                       .toUtf8());
    // Closed first, so that the simulator finds the whole seed.
    seedFile.close();
    return sim.start({ QStringLiteral("--seed"), seed }, NuboSimProcess::Log::Kept);
}
