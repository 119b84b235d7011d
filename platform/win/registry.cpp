/*
 * Answers registry reads from RegistrySettings stores. An opened key is an HKEY__ holding only its
 * full path, so each query opens the store for that path again; the two predefined roots are
 * recognised by value and have no such object. Values are read as text, whose form decides between
 * REG_DWORD and REG_SZ. Handles from RegOpenKeyExW are freed by RegCloseKey.
 */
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
const QString dwordPrefix = QStringLiteral("dword:");
const int dwordDigits = 8;

bool dwordValue(const QString &text, DWORD *value)
{
    // "dword:0000001f" has the required eight digits and reads as 31; "dword:1f" is too short and
    // stays a string.
    if (!text.startsWith(dwordPrefix) || text.size() != dwordPrefix.size() + dwordDigits)
        return false;
    bool ok = false;
    *value = DWORD(text.mid(dwordPrefix.size()).toUInt(&ok, 16));
    return ok;
}

long copyValue(const void *bytes, DWORD needed, LPBYTE data, LPDWORD dataSize)
{
    // Without a buffer this is a size query; with both pointers null it simply succeeds, which
    // allows asking for the type alone.
    if (!data) {
        if (dataSize)
            *dataSize = needed;
        return ERROR_SUCCESS;
    }
    if (!dataSize)
        return ERROR_INVALID_PARAMETER;
    // A short buffer is left untouched and the needed size reported, so the caller can retry with
    // a larger one.
    if (*dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes, needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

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
    // The roots are tested first because any other handle is followed as an HKEY__ pointer.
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
    // A key counts as present only when its store lists at least one entry.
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
    DWORD number = 0;
    if (dwordValue(text, &number)) {
        if (type)
            *type = REG_DWORD;
        return copyValue(&number, DWORD(sizeof(number)), data, dataSize);
    }
    if (type)
        *type = REG_SZ;
    // The size is in bytes and includes the terminator: "abc" needs (3 + 1) * 2 = 8.
    return copyValue(text.utf16(), DWORD((text.size() + 1) * sizeof(WCHAR)), data, dataSize);
}

long RegCloseKey(HKEY key)
{
    QString root;
    if (!key)
        return ERROR_INVALID_HANDLE;
    // A root was not allocated by RegOpenKeyExW, so closing it succeeds and frees nothing.
    if (!rootPath(key, &root))
        delete key;
    return ERROR_SUCCESS;
}
