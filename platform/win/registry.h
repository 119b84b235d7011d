#pragma once

#include "win/wintypes.h"

#include <cstdint>

// Registry reads over win::RegistrySettings, in the shape of the Windows calls. Values are texts
// and read back as REG_SZ data (UTF-16 with a terminating zero), except a text written
// "dword:" and eight hex digits, as in exported registry files, which reads back as REG_DWORD.
typedef struct HKEY__ *HKEY;
typedef HKEY *PHKEY;
typedef uint32_t REGSAM;
typedef unsigned char BYTE;
typedef BYTE *LPBYTE;
typedef DWORD *LPDWORD;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define REG_SZ 1u
#define REG_DWORD 4u

// Opens an existing key below a root key; ERROR_FILE_NOT_FOUND when the key holds nothing.
long RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM samDesired, PHKEY result);

// Reads one value; an empty or null name is the key's default value. With data null only the
// size is reported; a size that is too small gives ERROR_MORE_DATA with the needed size.
long RegQueryValueExW(
    HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);

long RegCloseKey(HKEY key);
