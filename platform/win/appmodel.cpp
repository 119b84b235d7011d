/*
 * Reports a package family name taken from a settings file in the host home. The look-up function
 * and the call itself read the same stored value, so an empty name means both no function and
 * APPMODEL_ERROR_NO_PACKAGE.
 */
#include "win/appmodel.h"

#include "win/hosthome.h"

#include <QSettings>

namespace {

QString storedFamilyName()
{
    QSettings store(win::packageInfoFile(), QSettings::IniFormat);
    return store.value(QStringLiteral("package/familyName")).toString();
}

} // namespace

long GetCurrentPackageFamilyName(uint32_t *packageFamilyNameLength, WCHAR *packageFamilyName)
{
    if (!packageFamilyNameLength)
        return ERROR_INSUFFICIENT_BUFFER;
    const QString name = storedFamilyName();
    if (name.isEmpty())
        return APPMODEL_ERROR_NO_PACKAGE;
    // Counts the terminating zero: a name of 10 units needs 11.
    const uint32_t needed = uint32_t(name.size()) + 1;
    // A null buffer is treated like a short one, so a caller can ask for the length first and call
    // again with enough room.
    if (!packageFamilyName || *packageFamilyNameLength < needed) {
        *packageFamilyNameLength = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    for (int i = 0; i < name.size(); ++i)
        packageFamilyName[i] = name.at(i).unicode();
    packageFamilyName[name.size()] = 0;
    *packageFamilyNameLength = needed;
    return 0;
}

namespace win {

QString packageInfoFile()
{
    return hostHomeFile(QStringLiteral("package.ini"));
}

GetCurrentPackageFamilyNameFunction findGetCurrentPackageFamilyName()
{
    return storedFamilyName().isEmpty() ? nullptr : &GetCurrentPackageFamilyName;
}

} // namespace win
