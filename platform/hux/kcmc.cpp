/*
 * Reads the fields of named switches from an INI file in which each switch is a group. The typed
 * readers share field, which supplies their default when the name is refused or the key is absent,
 * and then convert the result.
 */
#include "hux/kcmc.h"

#include "win/hosthome.h"

#include <QSettings>

namespace hux {
namespace kcmc {

namespace {

QVariant field(const QString &name, const QString &key, const QVariant &defaultValue)
{
    // A switch name with a slash would otherwise open a deeper group.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return defaultValue;
    QSettings store(win::hostHomeFile(QStringLiteral("cloudswitches.ini")), QSettings::IniFormat);
    store.beginGroup(name);
    return store.value(key, defaultValue);
}

} // namespace

bool support(const QString &name)
{
    return field(name, QStringLiteral("support"), false).toBool();
}

bool enable(const QString &name)
{
    return field(name, QStringLiteral("enable"), false).toBool();
}

QString value(const QString &name, const QString &key)
{
    return field(name, key, QString()).toString();
}

int intValue(const QString &name, const QString &key, int defaultValue)
{
    bool ok = false;
    const int result = field(name, key, defaultValue).toInt(&ok);
    // A stored value that is no whole number also gives the default: "abc" with a default of 5
    // returns 5, where a plain toInt would return 0.
    return ok ? result : defaultValue;
}

void setForTest(const QString &name, const QString &key, const QVariant &value)
{
    QSettings store(win::hostHomeFile(QStringLiteral("cloudswitches.ini")), QSettings::IniFormat);
    store.beginGroup(name);
    store.setValue(key, value);
}

} // namespace kcmc
} // namespace hux
