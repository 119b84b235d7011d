/*
 * Passes false to SignedInCloud::start and returns that call's result.
 */
#include "support/unverifiedcloud.h"

#include "support/signedincloud.h"

QString UnverifiedCloud::start(QProcess &sim, const QString &seedFolder)
{
    return SignedInCloud::start(sim, seedFolder, false);
}
