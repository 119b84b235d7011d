/*
 * Reads and writes the host's settings through QSettings-based stores, with a few values taken
 * straight from the registry or the host's device classes. A read opens a store, walks the groups
 * of the path and takes the last part as the key. Common and plugin reads ask the user's store
 * first and the machine-wide registry second, and the PDF switch picks the branch for both steps.
 * Values held in function-local statics keep their first answer until the process ends, while the
 * other readers ask the stores again on each call.
 */
#include "core/settingsreaders.h"

#include "hux/kcmc.h"
#include "hux/kcommonsettings.h"
#include "hux/korvixcloudsettings.h"
#include "hux/kpdfcommonsettings.h"
#include "hux/kpdfpluginssettings.h"
#include "hux/kpluginssettings.h"
#include "hux/kuwpcommonsettings.h"
#include "win/debugoutput.h"
#include "win/registry.h"
#include "win/registrysettings.h"
#include "zeqlite/kdcinfocdetail.h"

#include <QSettings>
#include <QStringList>

#include <memory>

namespace {

const QString pdfSwitch = QStringLiteral("PDFCommonSetting");
const QString machineSoftwareKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE");
const QString debugLogKey = QStringLiteral("Software\\Corvane\\Vuviro\\6.0\\plugins\\marlo");

// QDir::toNativeSeparators leaves slashes alone off Windows, so the paths are converted here.
QStringList splitPath(const QString &path)
{
    // Both separators end up as one, so "usercenter/share/key" and the same path with backslashes
    // split into the same three parts.
    QString native = path;
    native.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Either way the list holds at least one part, even for an empty path; enterPath relies on
    // that when it takes the last one.
    if (!native.contains(QLatin1Char('\\')))
        return QStringList { native };
    return native.split(QLatin1Char('\\'), Qt::KeepEmptyParts);
}

// Opens every group of the path but the last part and answers the last part, the key.
QString enterPath(QSettings &store, const QString &path)
{
    // The groups stay open on the store, so a store serves one path only; a second path would be
    // looked up below the first.
    const QStringList parts = splitPath(path);
    // Empty parts come from a leading or doubled separator and are passed over: "/a//b" opens
    // group a and answers b. A trailing separator gives an empty key, which the callers handle.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (!parts.at(i).isEmpty())
            store.beginGroup(parts.at(i));
    }
    return parts.last();
}

// Unlike enterPath, this opens the last part as a group too, because the key arrives separately
// and is not split.
void enterGroups(QSettings &store, const QString &groupPath)
{
    for (const QString &part : splitPath(groupPath)) {
        if (!part.isEmpty())
            store.beginGroup(part);
    }
}

// An invalid default turns into the empty text. The readers with a machine-wide fallback use that
// as their sign of a missing value.
QString readKey(QSettings &store, const QString &key, const QVariant &defaultValue)
{
    // QSettings answers an empty key with an invalid value instead of the default.
    if (key.isEmpty())
        return defaultValue.toString();
    return store.value(key, defaultValue).toString();
}

QString readAtPath(QSettings &store, const QString &path, const QVariant &defaultValue)
{
    const QString key = enterPath(store, path);
    return readKey(store, key, defaultValue);
}

bool isPdfEdition()
{
    return hux::kcmc::support(pdfSwitch);
}

// The caller owns the store and gets it with group "officespace" already open, so paths given to
// it are relative to that group.
std::unique_ptr<QSettings> openPluginStore()
{
    std::unique_ptr<QSettings> store;
    if (isPdfEdition())
        store = std::make_unique<hux::KPDFPluginsSettings>();
    else
        store = std::make_unique<hux::KPluginsSettings>();
    store->beginGroup(QStringLiteral("officespace"));
    return store;
}

// Uses the general plugin store in the PDF edition as well, and has no machine-wide fallback.
bool readMarloPluginFlag(const QString &key, bool defaultValue)
{
    hux::KPluginsSettings store;
    store.beginGroup(QStringLiteral("marlo"));
    return store.value(key, defaultValue).toBool();
}

} // namespace

QString readCloudSetting(const QString &path, const QVariant &defaultValue)
{
    hux::KOrvixCloudSettings store;
    return readAtPath(store, path, defaultValue);
}

QString readCloudSettingValue(
    const QString &groupPath, const QString &key, const QVariant &defaultValue)
{
    hux::KOrvixCloudSettings store;
    enterGroups(store, groupPath);
    return readKey(store, key, defaultValue);
}

QString readCommonSetting(const QString &path, const QVariant &defaultValue)
{
    // Asked once, so that the user's store and the machine key below belong to the same edition.
    const bool pdf = isPdfEdition();
    QString text;
    {
        std::unique_ptr<QSettings> store;
        if (pdf)
            store = std::make_unique<hux::KPDFCommonSettings>();
        else
            store = std::make_unique<hux::KCommonSettings>();
        // Without a default here, a value kept only machine-wide is not hidden by the default.
        text = readAtPath(*store, path, QVariant());
    }
    // A user value stored as an empty text counts as missing and lets the machine-wide one
    // through.
    if (!text.isEmpty())
        return text;
    win::RegistrySettings machine(machineSoftwareKey
        + (pdf ? QStringLiteral("\\Corvane\\PDF\\Common")
               : QStringLiteral("\\Corvane\\Vuviro\\6.0\\Common")));
    // The caller's default comes into play only here, after both places had nothing.
    return readAtPath(machine, path, defaultValue);
}

QString readPluginSetting(const QString &path, const QVariant &defaultValue)
{
    QString text;
    {
        std::unique_ptr<QSettings> store = openPluginStore();
        // Without a default here, a value kept only machine-wide is not hidden by the default.
        text = readAtPath(*store, path, QVariant());
    }
    if (!text.isEmpty())
        return text;
    const bool pdf = isPdfEdition();
    win::RegistrySettings machine(machineSoftwareKey
        + (pdf ? QStringLiteral("\\Corvane\\PDF\\plugins\\officespace")
               : QStringLiteral("\\Corvane\\Vuviro\\6.0\\plugins\\officespace")));
    return readAtPath(machine, path, defaultValue);
}

// Writes to the store that readPluginSetting asks first, so a non-empty text written here wins
// over the machine-wide value. A path that ends in a separator has no key and writes nothing.
void writePluginSetting(const QString &path, const QVariant &value)
{
    std::unique_ptr<QSettings> store = openPluginStore();
    const QString key = enterPath(*store, path);
    if (!key.isEmpty())
        store->setValue(key, value);
}

bool showSharingCanceledDlg()
{
    static const bool value = readMarloPluginFlag(QStringLiteral("showSharingCanceledDlg"), true);
    return value;
}

bool openFileLocationOnOriginalWindow()
{
    static const bool value
        = readMarloPluginFlag(QStringLiteral("openFileLocationOnOriginalWindow"), true);
    return value;
}

int preloadDlgMaxNum()
{
    hux::KOrvixCloudSettings store;
    store.beginGroup(QStringLiteral("marlo"));
    bool ok = false;
    // No range is applied: a stored 0 or -1 is returned as it is.
    const int value = store.value(QStringLiteral("preloadDlgMaxNum"), 5).toInt(&ok);
    // A stored text that is no number is no size either.
    return ok ? value : 5;
}

QString cloudUserType()
{
    // The multi-user type takes precedence; the plain type is read only when it is empty.
    const QString multiUserType = readCloudSetting(QStringLiteral("multi_usertype"), QString());
    if (!multiUserType.isEmpty())
        return multiUserType;
    return readCloudSetting(QStringLiteral("usertype"), QString());
}

bool isDefaultShareEditable()
{
    // Off unless the text is exactly "editable"; a missing value therefore means not editable.
    return readCloudSetting(QStringLiteral("usercenter/defaultSharePermissionSwitch"), QString())
        == QLatin1String("editable");
}

bool isShareCreateMsgSupported()
{
    // On unless the text is exactly "false"; a missing value, "False" or "0" leaves it on.
    return readCloudSetting(QStringLiteral("usercenter/NormalShareAddOrvixboxCreateMsgSupport"),
               QStringLiteral("true"))
        != QLatin1String("false");
}

bool isServerShareLinkUrlSupported()
{
    const QString value = readCloudSettingValue(QStringLiteral("usercenter/share"),
        QStringLiteral("isSupportServerShareLinkUrl"), QStringLiteral("true"));
    // Here the case of the text does not matter, so "False" switches it off too.
    return value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

bool isSentToShareFolderShowEnabled()
{
    return readCloudSettingValue(QStringLiteral("usercenter"),
               QStringLiteral("sentToShareFolderShowFlag"), QStringLiteral("true"))
        != QLatin1String("false");
}

QString distSource()
{
    return readCommonSetting(QStringLiteral("DistSrc"), QString());
}

QString deviceGuid()
{
    const QString guid = readCommonSetting(QStringLiteral("infoGUID"), QString());
    if (!guid.isEmpty())
        return guid;
    // The last resort when neither the user's nor the machine's common settings hold the
    // identifier.
    hux::KUWPCommonSettings store;
    return store.value(QStringLiteral("infoGUID"), QVariant()).toString();
}

QString productVersion()
{
    return readCommonSetting(QStringLiteral("Version"), QStringLiteral("8.1.0.X"));
}

QString productVersionText()
{
    return productVersion();
}

QString deviceHdid()
{
    return KDcInfoCDetail::getHdid();
}

QString deviceUuid()
{
    return KDcInfoCDetail::getUuid();
}

bool isDebugLogEnabled()
{
    static const bool enabled = [] {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(debugLogKey.utf16()), 0,
                KEY_READ, &key)
            != ERROR_SUCCESS)
            return false;
        // The size counts bytes, so at most 130 of the 261 zeroed characters are filled and the
        // text stays terminated even if the stored value has no terminator. A longer value fails
        // the query and counts as disabled.
        WCHAR buffer[261] = {};
        DWORD size = 260;
        const long status = RegQueryValueExW(
            key, u"DbgLog", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
        // Closed before the result is looked at, so that no outcome leaves the key open.
        RegCloseKey(key);
        return status == ERROR_SUCCESS && QString::fromUtf16(buffer) == QLatin1String("true");
    }();
    return enabled;
}

void writeDebugLog(const QString &text)
{
    // The prefix tells these lines apart in the shared debug output. The enabled flag is not asked
    // here; that check is up to the caller.
    const QString line = QStringLiteral("[marlo] ") + text;
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.utf16()));
}
