/*
 * Looks for the cross-account transfer plugin in three steps that must all pass: the plugin
 * manager knows it for the host, its attribute text names the capability, and its library file
 * exists. The outcome is logged either way.
 */
#include "webshare/kcrossaccountpluginprobe.h"

#include "webshare/websharelog.h"
#include "zeqlite/kpluginmanager.h"
#include "zeqlite/kxloggerlite.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString routine = QStringLiteral("isCrossAccountTransferFeatureSupport");
const QString pluginName = QStringLiteral("meshbuscrossaccounttransfer");

bool pluginPresent()
{
    const KPluginManager *manager = KPluginManager::getInstance();
    KPluginManager::PluginAttr attr;
    QString folder;
    if (!manager
        || !manager->getPluginAttrByHost(QStringLiteral("nubo"), pluginName, &attr, &folder))
        return false;
    // A plain substring test: the word may stand anywhere in the text, but its case must match.
    if (!attr.text.contains(QLatin1String("crossAccountTransfer"), Qt::CaseSensitive))
        return false;
    // Looks for the file without loading it.
    return QFileInfo::exists(
        folder + QDir::separator() + QStringLiteral("meshbuscrossaccounttransfer.dll"));
}

} // namespace

bool KCrossAccountPluginProbe::probe()
{
    const bool supported = pluginPresent();
    KxLoggerLite::writeInfo(webshare::bridgeLogTag,
        supported
            ? QStringLiteral("%1, bSupport = true").arg(routine)
            : QStringLiteral("%1, meshbuscrossaccounttransfer feature not support").arg(routine));
    return supported;
}
