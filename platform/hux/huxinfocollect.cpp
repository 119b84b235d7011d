/*
 * Answers questions about data collection from one INI file. The public functions go through
 * switchValue, each with its own default for a switch that is not stored.
 */
#include "hux/huxinfocollect.h"

#include "win/hosthome.h"

#include <QSettings>

namespace {

bool switchValue(const QString &name, bool defaultValue)
{
    QSettings store(
        win::hostHomeFile(QStringLiteral("settings/infocollect.ini")), QSettings::IniFormat);
    return store.value(QStringLiteral("switches/") + name, defaultValue).toBool();
}

} // namespace

namespace hux {
namespace infocollect {

bool isEnabled(int engine)
{
    // Engine 3 reads "switches/engine3".
    return switchValue(QStringLiteral("engine%1").arg(engine), true);
}

} // namespace infocollect

namespace product {

bool isReportAllInfoToDataWarehouse()
{
    return switchValue(QStringLiteral("reportAll"), false);
}

bool isDisableGlobalInfocollect(bool pass)
{
    // With pass set, the answer is false at once and the file is not read.
    return !pass && switchValue(QStringLiteral("disableGlobal"), false);
}

} // namespace product
} // namespace hux
