/*
 * Stores yes-or-no flags by number in an ini file. The reader and the setter share one key form,
 * such as "capabilities/7", and open the file anew on each call, so a stored value shows in the
 * next read.
 */
#include "zeqlite/zeqlitesupport.h"

#include "win/hosthome.h"

#include <QSettings>

namespace zeqlite {

namespace {

QString capabilityKey(int capability)
{
    return QStringLiteral("capabilities/%1").arg(capability);
}

} // namespace

bool isSupported(int capability)
{
    QSettings store(win::hostHomeFile(QStringLiteral("zeqlite.ini")), QSettings::IniFormat);
    return store.value(capabilityKey(capability), false).toBool();
}

void setSupportedForTest(int capability, bool supported)
{
    QSettings store(win::hostHomeFile(QStringLiteral("zeqlite.ini")), QSettings::IniFormat);
    store.setValue(capabilityKey(capability), supported);
}

} // namespace zeqlite
