#include "win/registry.h"

#include "win/registrysettings.h"

#include <cstring>

struct HKEY__
{
    QString path;
};

namespace {

// The default value of a key is stored under "@", as in exported registry files.
const QString defaultValueName = QStringLiteral("@");

QString fromWide(LPCWSTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

bool rootPath(HKEY key, QString *path)
{
    if (key == HKEY_CURRENT_USER) {
        *path = QStringLiteral("HKEY_CURRENT_USER");
        return true;
    }
    if (key == HKEY_LOCAL_MACHINE) {
        *path = QStringLiteral("HKEY_LOCAL_MACHINE");
        return true;
    }
    return false;
}

bool keyPath(HKEY key, QString *path)
{
    if (!key)
        return false;
    if (rootPath(key, path))
        return true;
    *path = key->path;
    return true;
}

} // namespace

long RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM samDesired, PHKEY result)
{
    Q_UNUSED(options);
    Q_UNUSED(samDesired);
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    QString path;
    if (!keyPath(key, &path))
        return ERROR_INVALID_HANDLE;
    const QString sub = fromWide(subKey);
    if (!sub.isEmpty())
        path += QLatin1Char('\\') + sub;
    win::RegistrySettings store(path);
    if (store.allKeys().isEmpty())
        return ERROR_FILE_NOT_FOUND;
    *result = new HKEY__ { path };
    return ERROR_SUCCESS;
}

long RegQueryValueExW(
    HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    Q_UNUSED(reserved);
    QString path;
    if (!keyPath(key, &path))
        return ERROR_INVALID_HANDLE;
    QString name = fromWide(valueName);
    if (name.isEmpty())
        name = defaultValueName;
    // A slash would reach into a subkey, which a value name never does.
    if (name.contains(QLatin1Char('/')))
        return ERROR_FILE_NOT_FOUND;
    win::RegistrySettings store(path);
    const QVariant stored = store.value(name);
    if (!stored.isValid())
        return ERROR_FILE_NOT_FOUND;
    const QString text = stored.toString();
    const DWORD needed = DWORD((text.size() + 1) * sizeof(WCHAR));
    if (type)
        *type = REG_SZ;
    if (!data) {
        if (dataSize)
            *dataSize = needed;
        return ERROR_SUCCESS;
    }
    if (!dataSize)
        return ERROR_INVALID_PARAMETER;
    if (*dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, text.utf16(), needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key)
{
    QString root;
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!rootPath(key, &root))
        delete key;
    return ERROR_SUCCESS;
}
