/*
 * Lets a file be handed to a registered context-menu extension within this process. The path
 * becomes an ITEMIDLIST, its ParentFolder yields a FileDataObject, and Initialize passes that file
 * to the MenuExtension which CoCreateInstance built from the class's "Menu" value. Item indices
 * then serve as command ids, and InvokeCommand logs a hand-off instead of starting anything. The
 * interface objects are reference counted, while item lists and menus are plain allocations freed
 * by ILFree and DestroyMenu.
 */
#include "win/comshell.h"

#include "win/handofflog.h"
#include "win/registrysettings.h"

#include <QFileInfo>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <cstring>

namespace {

GUID guidOf(const QUuid &uuid)
{
    GUID guid;
    guid.data1 = uuid.data1;
    guid.data2 = uuid.data2;
    guid.data3 = uuid.data3;
    std::memcpy(guid.data4, uuid.data4, sizeof(guid.data4));
    return guid;
}

QString guidText(const GUID &guid)
{
    QUuid uuid(guid.data1, guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2],
        guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    // Braces and upper case give the spelling under which CoCreateInstance looks the class up in
    // the registry.
    return uuid.toString(QUuid::WithBraces).toUpper();
}

} // namespace

bool operator==(const GUID &a, const GUID &b)
{
    // The fields add up to 16 bytes (4 + 2 + 2 + 8) without padding, so comparing raw memory
    // compares just the fields.
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

const IID IID_IContextMenu
    = guidOf(QUuid(QStringLiteral("{000214E4-0000-0000-C000-000000000046}")));
const IID IID_IShellExtInit
    = guidOf(QUuid(QStringLiteral("{000214E8-0000-0000-C000-000000000046}")));
const IID IID_IShellFolder
    = guidOf(QUuid(QStringLiteral("{000214E6-0000-0000-C000-000000000046}")));
const IID IID_IDataObject = guidOf(QUuid(QStringLiteral("{0000010E-0000-0000-C000-000000000046}")));

HRESULT CLSIDFromString(LPCWSTR text, CLSID *clsid)
{
    if (!text || !clsid)
        return E_INVALIDARG_RESULT;
    const QString value = QString::fromUtf16(text);
    const QUuid uuid(value);
    // QUuid also parses text without braces, so the opening brace is checked separately.
    if (uuid.isNull() || !value.startsWith(QLatin1Char('{')))
        return E_INVALIDARG_RESULT;
    *clsid = guidOf(uuid);
    return S_OK;
}

struct ITEMIDLIST
{
    QString path;
};

struct HMENU__
{
    int items = 0;
};

namespace {

template <class Interface> class Counted : public Interface
{
public:
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    // Starts at one: whoever creates the object already owns a reference and must release it.
    std::atomic<ULONG> references { 1 };
};

class FileDataObject : public Counted<IDataObject>
{
public:
    explicit FileDataObject(const QString &path)
        : path(path)
    { }
    HRESULT QueryInterface(const IID &iid, void **object) override
    {
        if (!(iid == IID_IDataObject))
            return E_NOINTERFACE_RESULT;
        AddRef();
        *object = static_cast<IDataObject *>(this);
        return S_OK;
    }
    QString path;
};

class ParentFolder : public Counted<IShellFolder>
{
public:
    HRESULT QueryInterface(const IID &iid, void **object) override
    {
        if (!(iid == IID_IShellFolder))
            return E_NOINTERFACE_RESULT;
        AddRef();
        *object = static_cast<IShellFolder *>(this);
        return S_OK;
    }
    HRESULT GetUIObjectOf(
        HWND, UINT count, LPCITEMIDLIST *items, const IID &iid, UINT *, void **object) override
    {
        // Handles exactly one item. The new object's first reference passes to the caller, so no
        // AddRef is needed.
        if (count != 1 || !items || !items[0] || !(iid == IID_IDataObject))
            return E_INVALIDARG_RESULT;
        *object = static_cast<IDataObject *>(new FileDataObject(items[0]->path));
        return S_OK;
    }
};

// A registered context-menu extension: the items of its "Menu" value.
class MenuExtension : public Counted<IContextMenu>, public IShellExtInit
{
public:
    MenuExtension(const QString &clsid, const QStringList &items)
        : clsid(clsid)
        , items(items)
    { }

    HRESULT QueryInterface(const IID &iid, void **object) override
    {
        // Each interface is a separate base with its own address, so the cast must match the
        // requested id before the pointer becomes a void pointer.
        if (iid == IID_IContextMenu)
            *object = static_cast<IContextMenu *>(this);
        else if (iid == IID_IShellExtInit)
            *object = static_cast<IShellExtInit *>(this);
        else
            return E_NOINTERFACE_RESULT;
        Counted<IContextMenu>::AddRef();
        return S_OK;
    }
    // Overrides the counting functions of both bases, so references taken through either interface
    // share one count.
    ULONG AddRef() override { return Counted<IContextMenu>::AddRef(); }
    ULONG Release() override { return Counted<IContextMenu>::Release(); }

    HRESULT Initialize(LPCITEMIDLIST, IDataObject *data, HKEY) override
    {
        auto *fileData = dynamic_cast<FileDataObject *>(data);
        if (!fileData)
            return E_INVALIDARG_RESULT;
        file = fileData->path;
        return S_OK;
    }
    HRESULT QueryContextMenu(HMENU menu, UINT, UINT, UINT, UINT) override
    {
        if (!menu)
            return E_INVALIDARG_RESULT;
        // The count is replaced, not added to, and the id arguments are ignored. The result is the
        // item count, so success must be tested with SUCCEEDED, not against S_OK.
        menu->items = items.size();
        return items.size();
    }
    HRESULT GetCommandString(UINT_PTR idCmd, UINT type, UINT *, LPSTR name, UINT cchMax) override
    {
        if (idCmd >= UINT_PTR(items.size()) || !name || cchMax == 0)
            return E_INVALIDARG_RESULT;
        // For "open|Open the file" part 0 is the verb and part 1 the help text; an item without a
        // bar has an empty help text.
        const QStringList parts = items.at(int(idCmd)).split(QLatin1Char('|'));
        const QString text
            = (type == GCS_HELPTEXTA || type == GCS_HELPTEXTW) ? parts.value(1) : parts.value(0);
        if (type == GCS_VERBW || type == GCS_HELPTEXTW) {
            const QString clipped = text.left(int(cchMax) - 1);
            std::memcpy(name, clipped.utf16(), size_t(clipped.size()) * sizeof(WCHAR));
        } else {
            const QByteArray clipped = text.toLocal8Bit().left(int(cchMax) - 1);
            std::memcpy(name, clipped.constData(), size_t(clipped.size()));
        }
        return S_OK;
    }
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO *info) override
    {
        // lpVerb carries an item index, not a string: MAKEINTRESOURCEA(1) picks the second item. A
        // null info becomes the largest value, which the range check refuses.
        const uintptr_t offset = info ? reinterpret_cast<uintptr_t>(info->lpVerb) : uintptr_t(-1);
        if (offset >= uintptr_t(items.size()))
            return E_INVALIDARG_RESULT;
        win::appendHandoff(
            QJsonObject { { QStringLiteral("call"), QStringLiteral("InvokeCommand") },
                { QStringLiteral("clsid"), clsid },
                { QStringLiteral("verb"), items.at(int(offset)).section(QLatin1Char('|'), 0, 0) },
                { QStringLiteral("file"), file }, { QStringLiteral("mask"), int(info->fMask) },
                { QStringLiteral("size"), int(info->cbSize) } });
        return S_OK;
    }

private:
    QString clsid;
    QStringList items;
    QString file;
};

// Counts nested initialisations per thread. It only decides between S_OK and S_FALSE;
// CoCreateInstance does not consult it.
thread_local int comInitialised = 0;

} // namespace

HRESULT CoInitializeEx(void *, DWORD)
{
    return comInitialised++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (comInitialised > 0)
        --comInitialised;
}

HRESULT CoCreateInstance(const CLSID &clsid, IUnknown *, DWORD, const IID &iid, void **object)
{
    if (!object)
        return E_INVALIDARG_RESULT;
    *object = nullptr;
    const QString id = guidText(clsid);
    const QString menu = win::RegistrySettings(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\") + id)
                             .value(QStringLiteral("Menu"))
                             .toString();
    if (menu.isEmpty())
        return REGDB_E_CLASSNOTREG_RESULT;
    // Empty parts are dropped, so "a|A;;b|B;" gives two items with indices 0 and 1.
    auto *extension = new MenuExtension(id, menu.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    const HRESULT result = extension->QueryInterface(iid, object);
    // QueryInterface raised the count from 1 to 2, so this leaves the caller's reference. If it
    // failed, the count drops to 0 here and the extension is deleted.
    extension->Release();
    return result;
}

HRESULT SHParseDisplayName(LPCWSTR name, void *, LPITEMIDLIST *list, ULONG, ULONG *attributesOut)
{
    if (!name || !list)
        return E_INVALIDARG_RESULT;
    const QString path = QString::fromUtf16(name);
    if (!QFileInfo::exists(path))
        return static_cast<HRESULT>(0x80070002u);
    *list = new ITEMIDLIST { path };
    if (attributesOut)
        *attributesOut = 0;
    return S_OK;
}

HRESULT SHBindToParent(LPCITEMIDLIST list, const IID &iid, void **object, LPCITEMIDLIST *last)
{
    if (!list || !object || !(iid == IID_IShellFolder))
        return E_INVALIDARG_RESULT;
    *object = static_cast<IShellFolder *>(new ParentFolder);
    // Points at the caller's own list, not at a copy: it must not be freed separately, nor used
    // after ILFree of the list.
    if (last)
        *last = list;
    return S_OK;
}

void ILFree(LPITEMIDLIST list)
{
    delete list;
}

HMENU CreatePopupMenu()
{
    return new HMENU__;
}

BOOL DestroyMenu(HMENU menu)
{
    delete menu;
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    return menu ? menu->items : -1;
}
