/*
 * Reads and writes single values of one INI file, opening its own QSettings object for each call.
 */
#include "hux/kcc.h"

#include "win/hosthome.h"

#include <QSettings>

namespace hux {
namespace kcc {

QVariant flushRead(const QString &key, const QVariant &defaultValue, int options)
{
    Q_UNUSED(options);
    QSettings store(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    return store.value(key, defaultValue);
}

void setForTest(const QString &key, const QVariant &value)
{
    QSettings store(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    // The change is written out at the latest when store is destroyed on return.
    store.setValue(key, value);
}

} // namespace kcc
} // namespace hux
