#pragma once

#include "win/registry.h"
#include "win/shellexecute.h"
#include "win/wintypes.h"

#include <cstdint>

// The few COM and shell calls that hand a file to a shell context-menu extension. A class id is
// "installed" when the host home's registry.ini has the key HKEY_CLASSES_ROOT\CLSID\{id} with a
// "Menu" value: its items, each "verb|help text", joined by ";". Invoking an item records a
// hand-off with the class id, the item's verb and the file.
// 32 bits wide, as on Windows, so that the failure codes are negative.
typedef int32_t HRESULT;
typedef unsigned long ULONG;
typedef uintptr_t UINT_PTR;
typedef const char *LPCSTR;
typedef char *LPSTR;
typedef struct HMENU__ *HMENU;

#define S_OK 0
#define S_FALSE 1
#define E_FAIL_RESULT (static_cast<HRESULT>(0x80004005u))
#define E_ACCESSDENIED_RESULT (static_cast<HRESULT>(0x80070005u))
#define E_NOINTERFACE_RESULT (static_cast<HRESULT>(0x80004002u))
#define E_INVALIDARG_RESULT (static_cast<HRESULT>(0x80070057u))
#define REGDB_E_CLASSNOTREG_RESULT (static_cast<HRESULT>(0x80040154u))
#define SUCCEEDED(hr) ((hr) >= 0)
#define FAILED(hr) ((hr) < 0)

#define COINIT_APARTMENTTHREADED 0x2u
#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_ALL                                                                                 \
    (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CMF_NORMAL 0x0u
#define GCS_VERBA 0x0u
#define GCS_HELPTEXTA 0x1u
#define GCS_VERBW 0x4u
#define GCS_HELPTEXTW 0x5u
#define CMIC_MASK_UNICODE 0x4000u
#define MAKEINTRESOURCEA(i)                                                                        \
    (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<uint16_t>(i))))

struct GUID
{
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
typedef GUID CLSID;
typedef GUID IID;
bool operator==(const GUID &a, const GUID &b);

extern const IID IID_IContextMenu;
extern const IID IID_IShellExtInit;
extern const IID IID_IShellFolder;
extern const IID IID_IDataObject;

// "{xxxxxxxx-xxxx-...}" to a class id; E_INVALIDARG for any other text.
HRESULT CLSIDFromString(LPCWSTR text, CLSID *clsid);

struct ITEMIDLIST;
typedef ITEMIDLIST *LPITEMIDLIST;
typedef const ITEMIDLIST *LPCITEMIDLIST;

struct IUnknown
{
    virtual HRESULT QueryInterface(const IID &iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

struct IDataObject : IUnknown
{
};

struct IShellExtInit : IUnknown
{
    virtual HRESULT Initialize(LPCITEMIDLIST folder, IDataObject *data, HKEY key) = 0;
};

// 56 bytes on a 64-bit build, as the shell's own.
struct CMINVOKECOMMANDINFO
{
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    DWORD dwHotKey;
    HANDLE hIcon;
};

struct IContextMenu : IUnknown
{
    virtual HRESULT QueryContextMenu(
        HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags)
        = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO *info) = 0;
    virtual HRESULT GetCommandString(
        UINT_PTR idCmd, UINT type, UINT *reserved, LPSTR name, UINT cchMax)
        = 0;
};

struct IShellFolder : IUnknown
{
    virtual HRESULT GetUIObjectOf(
        HWND owner, UINT count, LPCITEMIDLIST *items, const IID &iid, UINT *reserved, void **object)
        = 0;
};

HRESULT CoInitializeEx(void *reserved, DWORD flags);
void CoUninitialize();
HRESULT CoCreateInstance(
    const CLSID &clsid, IUnknown *outer, DWORD context, const IID &iid, void **object);

HRESULT SHParseDisplayName(
    LPCWSTR name, void *bindContext, LPITEMIDLIST *list, ULONG attributesIn, ULONG *attributesOut);
HRESULT SHBindToParent(LPCITEMIDLIST list, const IID &iid, void **object, LPCITEMIDLIST *last);
void ILFree(LPITEMIDLIST list);

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
