/*
 * Sets or removes the environment variable that marks the library absent.
 */
#include "support/ipclibrary.h"

#include <QByteArray>
#include <QtGlobal>

void setIpcLibraryAbsent(bool absent)
{
    if (absent)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    else
        qunsetenv("MARLO_NUBOIPC_ABSENT");
}
