/*
 * Reads and writes one boolean per interface kind in an INI file, with a new QSettings object for
 * each call.
 */
#include "hux/huxi18n.h"

#include "win/hosthome.h"

#include <QSettings>

namespace hux {
namespace i18n {

namespace {

QString kindKey(int kind)
{
    // Kind 2 gives "internationalUi/2", which QSettings keeps as key 2 of the group.
    return QStringLiteral("internationalUi/%1").arg(kind);
}

} // namespace

bool internationalUi(int kind)
{
    QSettings store(win::hostHomeFile(QStringLiteral("i18n.ini")), QSettings::IniFormat);
    return store.value(kindKey(kind), false).toBool();
}

void setInternationalUiForTest(int kind, bool international)
{
    QSettings store(win::hostHomeFile(QStringLiteral("i18n.ini")), QSettings::IniFormat);
    store.setValue(kindKey(kind), international);
}

} // namespace i18n
} // namespace hux
