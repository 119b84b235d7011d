/*
 * Appends each module name to one process-wide list, repeats included, and hands out that list by
 * value.
 */
#include "zeqlite/kplugininfocollector.h"

namespace {

QStringList &runs()
{
    static QStringList names;
    return names;
}

} // namespace

void KPluginInfoCollector::collectRunInfoByModuleName(const QString &moduleName)
{
    runs().append(moduleName);
}

QStringList KPluginInfoCollector::collectedRuns()
{
    return runs();
}
