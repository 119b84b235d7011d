/*
 * Turns a text such as "plugins:marlo/x=false" into a value in one of the stores that the tested
 * helpers read. `write` cuts the text at its first colon, and the part before it chooses between a
 * feature switch, a registry value and a settings store from `openStore`; `writeAll` feeds it a
 * list. Tests call `clearHostHome` first, so that files from an earlier case are gone before new
 * values are written.
 */
#pragma once

#include "hux/kcmc.h"
#include "hux/kcommonsettings.h"
#include "hux/korvixcloudsettings.h"
#include "hux/kpdfcommonsettings.h"
#include "hux/kpdfpluginssettings.h"
#include "hux/kpluginssettings.h"
#include "hux/kuwpcommonsettings.h"
#include "win/hosthome.h"
#include "win/registrysettings.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

// Writes test values into the host's stores from short texts:
//   "cloud:usercenter/key=value"  one of cloud, common, pdfcommon, uwpcommon, plugins, pdfplugins
//   "reg:HKEY_LOCAL_MACHINE\SOFTWARE\...\Common|key=value"   a registry key, then its value
//   "switch:PDFCommonSetting"     a supported cloud feature switch
namespace hoststorewriter {

// The caller owns the store; an unknown name gives null, which `write` reports as false.
inline std::unique_ptr<QSettings> openStore(const QString &name)
{
    if (name == QLatin1String("cloud"))
        return std::make_unique<hux::KOrvixCloudSettings>();
    if (name == QLatin1String("common"))
        return std::make_unique<hux::KCommonSettings>();
    if (name == QLatin1String("pdfcommon"))
        return std::make_unique<hux::KPDFCommonSettings>();
    if (name == QLatin1String("uwpcommon"))
        return std::make_unique<hux::KUWPCommonSettings>();
    if (name == QLatin1String("plugins"))
        return std::make_unique<hux::KPluginsSettings>();
    if (name == QLatin1String("pdfplugins"))
        return std::make_unique<hux::KPDFPluginsSettings>();
    return nullptr;
}

// False when the text names no store.
inline bool write(const QString &entry)
{
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString kind = entry.left(colon);
    const QString rest = entry.mid(colon + 1);
    if (kind == QLatin1String("switch")) {
        hux::kcmc::setForTest(rest, QStringLiteral("support"), true);
        return true;
    }
    // The first equals sign ends the key, so a value may contain more of them: "cloud:a=b=c"
    // stores "b=c" under "a".
    const int equals = rest.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    QString path = rest.left(equals);
    const QString value = rest.mid(equals + 1);
    if (kind == QLatin1String("reg")) {
        const int bar = path.indexOf(QLatin1Char('|'));
        if (bar < 0)
            return false;
        win::RegistrySettings key(path.left(bar));
        key.setValue(path.mid(bar + 1), value);
        return true;
    }
    // The store is destroyed on return, and QSettings writes its pending changes at that point.
    std::unique_ptr<QSettings> store = openStore(kind);
    if (!store)
        return false;
    store->setValue(path, value);
    return true;
}

// Stops at the first entry that fails; earlier ones stay written. An empty list succeeds.
inline bool writeAll(const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (!write(entry))
            return false;
    }
    return true;
}

// Empties the host home between cases.
inline void clearHostHome()
{
    QDir home(win::hostHomeDir());
    home.removeRecursively();
    // The removal takes the directory itself too, so it is created again for the next case.
    QDir().mkpath(home.absolutePath());
}

} // namespace hoststorewriter
