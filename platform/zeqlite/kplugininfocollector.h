#pragma once

#include <QString>
#include <QStringList>

// The host's data collection of add-on runs. This stand-in only keeps the module names it was
// given, in order, for the stand-in host and tests to read.
class KPluginInfoCollector
{
public:
    static void collectRunInfoByModuleName(const QString &moduleName);
    static QStringList collectedRuns();
};
