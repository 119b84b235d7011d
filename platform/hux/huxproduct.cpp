#include "hux/huxproduct.h"

#include "win/hosthome.h"

#include <QSettings>

namespace hux {
namespace product {

bool getFuncSwitchState(const QString &name, const HUXRegInfo &regInfo, bool defaultValue)
{
    // One installation holds one product here, so every registration record reads the same set.
    Q_UNUSED(regInfo);
    if (name.isEmpty())
        return defaultValue;
    QSettings store(win::hostHomeFile(QStringLiteral("funcswitches.ini")), QSettings::IniFormat);
    return store.value(name, defaultValue).toBool();
}

void setFuncSwitchForTest(const QString &name, bool state)
{
    QSettings store(win::hostHomeFile(QStringLiteral("funcswitches.ini")), QSettings::IniFormat);
    store.setValue(name, state);
}

QString getORVIXDriveShortName()
{
    return QStringLiteral("Orvix Drive");
}

QString getORVIXDriveDisplayName()
{
    return QStringLiteral("Orvix Cloud Drive");
}

} // namespace product
} // namespace hux
