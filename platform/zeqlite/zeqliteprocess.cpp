/*
 * Passes the command line on as one unsplit list element and returns the starter's result.
 */
#include "zeqlite/zeqliteprocess.h"

#include "hux/kprocess.h"

namespace zeqlite {

bool startProcess(const QString &program, const QString &commandLine)
{
    return hux::ksafe::KProcess::StartDetach(program, { commandLine });
}

} // namespace zeqlite
