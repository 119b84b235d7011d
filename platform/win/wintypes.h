#pragma once

#include <cstdint>

// The few Windows types that the add-on's interfaces carry; WCHAR is UTF-16 as on Windows.
typedef char16_t WCHAR;
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;
typedef int BOOL;
typedef uint32_t DWORD;
typedef void *LPVOID;
typedef void *HANDLE;
typedef void *HMODULE;
typedef HMODULE HINSTANCE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
