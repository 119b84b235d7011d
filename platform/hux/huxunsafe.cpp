/*
 * Passes execute calls straight to the shell function and looks up class ids in a filter list on
 * disk.
 */
#include "hux/huxunsafe.h"

#include "win/hosthome.h"

#include <QSettings>
#include <QStringList>

namespace hux {
namespace kunsafe {

BOOL KShellExecuteExW(SHELLEXECUTEINFOW *info)
{
    return ShellExecuteExW(info);
}

} // namespace kunsafe

bool _ClsidInFilterList(const QString &clsid, bool inProcess)
{
    Q_UNUSED(inProcess);
    QSettings store(
        win::hostHomeFile(QStringLiteral("settings/comfilter.ini")), QSettings::IniFormat);
    const QStringList filtered = store.value(QStringLiteral("filtered")).toStringList();
    // Whole entries are compared, not parts of them; a missing list filters nothing.
    return filtered.contains(clsid, Qt::CaseInsensitive);
}

} // namespace hux
