/*
 * Sends a file by driving a shell context-menu extension directly, without showing its menu. The
 * registry supplies the extension's class id, the file is turned into a shell data object, and the
 * extension is initialized with that object before it fills a hidden popup menu. The command texts
 * are then searched, and the first match is invoked. COM is set up for the length of one call, and
 * the smart pointers give back each interface on every way out.
 */
#include "classicshare/qqsharer.h"

#include "classicshare/kshareclients.h"
#include "hux/huxunsafe.h"
#include "win/registrysettings.h"

#include <QUuid>

#include <memory>
#include <string>

namespace {

const QString qqShellExtensionClsid = QStringLiteral("{53D2405C-48AB-4C8A-8F59-CE0610F13BBC}");
const int commandTextChars = 260;
// Command ids start here, but the extension is later addressed by offsets from this value: id 1 is
// offset 0.
const UINT firstCommandId = 1;
const UINT lastCommandId = 0x7fff;

QString handlerValue(const QString &key)
{
    // A path without a root key is read under the machine's key.
    return win::RegistrySettings(QStringLiteral("HKEY_LOCAL_MACHINE\\") + key)
        .value(QStringLiteral("Default"), QStringLiteral("default"))
        .toString();
}

bool isUuidText(const QString &text)
{
    // QUuid gives a null id for text it can't parse, so the "default" text passed in handlerValue
    // fails here.
    return !QUuid(text).isNull();
}

// The expected id under either key wins over a different valid id. If the first key holds another
// UUID and the second the expected one, the second is returned; with no UUID in either, the
// constant is used.
QString extensionClsid()
{
    const QString anyFile = handlerValue(
        QStringLiteral("SOFTWARE\\Classes\\*\\shellex\\ContextMenuHandlers\\QQShellExt"));
    if (anyFile.compare(qqShellExtensionClsid, Qt::CaseInsensitive) == 0)
        return anyFile;
    const QString allObjects = handlerValue(QStringLiteral(
        "SOFTWARE\\Classes\\AllFilesystemObjects\\shellex\\ContextMenuHandlers\\QQShellExt"));
    if (allObjects.compare(qqShellExtensionClsid, Qt::CaseInsensitive) == 0)
        return allObjects;
    if (isUuidText(anyFile))
        return anyFile;
    if (isUuidText(allObjects))
        return allObjects;
    return qqShellExtensionClsid;
}

struct Releaser
{
    void operator()(IUnknown *object) const
    {
        if (object)
            object->Release();
    }
};
template <class T> using ComPtr = std::unique_ptr<T, Releaser>;

struct ComScope
{
    ComScope() { result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope()
    {
        // S_FALSE, COM already being set up on this thread, is a success too and needs its own
        // CoUninitialize. A failed call must not be balanced.
        if (SUCCEEDED(result))
            CoUninitialize();
    }
    HRESULT result = S_OK;
};

// The texts of one command: ANSI verb, ANSI help, wide verb, wide help.
bool commandMatches(IContextMenu *menu, UINT offset)
{
    for (UINT type : { GCS_VERBA, GCS_HELPTEXTA }) {
        char buffer[commandTextChars] = {};
        if (SUCCEEDED(menu->GetCommandString(offset, type, nullptr, buffer, commandTextChars))
            && isQQFriendMenuText(std::string(buffer)))
            return true;
    }
    for (UINT type : { GCS_VERBW, GCS_HELPTEXTW }) {
        WCHAR buffer[commandTextChars] = {};
        // The interface has one pointer type for both encodings, so the wide buffer is cast; the
        // size still counts characters, not bytes.
        if (SUCCEEDED(menu->GetCommandString(
                offset, type, nullptr, reinterpret_cast<LPSTR>(buffer), commandTextChars))
            && isQQFriendMenuText(QString::fromUtf16(buffer)))
            return true;
    }
    return false;
}

} // namespace

HRESULT QQSharer::sendToQQFriend(const QString &filePath)
{
    // Declared before the interface pointers so that it is destroyed after them: they must be
    // released while COM is still up.
    ComScope com;
    if (FAILED(com.result))
        return E_FAIL_RESULT;
    const QString clsidText = extensionClsid();
    // Checked before CoCreateInstance, so a filtered extension is never created here.
    if (hux::_ClsidInFilterList(clsidText, true))
        return E_ACCESSDENIED_RESULT;
    CLSID clsid;
    HRESULT result = CLSIDFromString(reinterpret_cast<LPCWSTR>(clsidText.utf16()), &clsid);
    if (FAILED(result))
        return result;

    void *object = nullptr;
    result = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IContextMenu, &object);
    if (FAILED(result))
        return result;
    // Each pointer takes over its reference at once, because object is reused for the next result.
    ComPtr<IContextMenu> menu(static_cast<IContextMenu *>(object));
    result = menu->QueryInterface(IID_IShellExtInit, &object);
    if (FAILED(result))
        return result;
    ComPtr<IShellExtInit> init(static_cast<IShellExtInit *>(object));

    LPITEMIDLIST list = nullptr;
    result = SHParseDisplayName(
        reinterpret_cast<LPCWSTR>(filePath.utf16()), nullptr, &list, 0, nullptr);
    if (FAILED(result))
        return result;
    // This will point into list, so list may be freed only after GetUIObjectOf has used it.
    LPCITEMIDLIST child = nullptr;
    result = SHBindToParent(list, IID_IShellFolder, &object, &child);
    if (FAILED(result)) {
        ILFree(list);
        return result;
    }
    ComPtr<IShellFolder> folder(static_cast<IShellFolder *>(object));
    result = folder->GetUIObjectOf(nullptr, 1, &child, IID_IDataObject, nullptr, &object);
    folder.reset();
    ILFree(list);
    if (FAILED(result))
        return result;
    ComPtr<IDataObject> data(static_cast<IDataObject *>(object));

    result = init->Initialize(nullptr, data.get(), nullptr);
    if (FAILED(result))
        return result;
    // The menu only receives the extension's items so that they can be counted.
    HMENU popup = CreatePopupMenu();
    // A success can carry a number above zero, so the result is tested with SUCCEEDED and not
    // against S_OK.
    result = menu->QueryContextMenu(popup, 0, firstCommandId, lastCommandId, CMF_NORMAL);
    if (SUCCEEDED(result)) {
        const int count = GetMenuItemCount(popup);
        // The offsets run one past the last item, as the extension may count from one.
        for (int offset = 0; offset <= count; ++offset) {
            if (!commandMatches(menu.get(), UINT(offset)))
                continue;
            CMINVOKECOMMANDINFO info {};
            info.cbSize = sizeof(CMINVOKECOMMANDINFO);
            info.fMask = CMIC_MASK_UNICODE;
            // A verb given as a number is the offset, without firstCommandId added.
            info.lpVerb = MAKEINTRESOURCEA(offset);
            result = menu->InvokeCommand(&info);
            break;
        }
    }
    DestroyMenu(popup);
    return result;
}
