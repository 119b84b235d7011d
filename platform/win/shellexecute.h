#pragma once

#include "win/wintypes.h"

typedef void *HWND;
typedef unsigned int UINT;

#define SW_SHOW 5
#define MB_OK 0x0u
#define IDOK 1

// The fields of a shell-execute request that the add-on fills.
struct SHELLEXECUTEINFOW
{
    DWORD cbSize = sizeof(SHELLEXECUTEINFOW);
    unsigned long fMask = 0;
    HWND hwnd = nullptr;
    LPCWSTR lpVerb = nullptr;
    LPCWSTR lpFile = nullptr;
    LPCWSTR lpParameters = nullptr;
    LPCWSTR lpDirectory = nullptr;
    int nShow = 0;
    HINSTANCE hInstApp = nullptr;
};

// Records the request as a hand-off; an existing file is started as a program with the
// parameters split by the shell's rules. Non-zero when the program was started.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW *info);

// Records the box as a hand-off and answers IDOK; nothing is shown.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// A mail handed to the system's mail client; the stand-in records it.
struct MapiMailW
{
    LPCWSTR subject = nullptr;
    LPCWSTR noteText = nullptr;
    LPCWSTR recipient = nullptr;
    LPCWSTR attachmentPath = nullptr;
};
#define SUCCESS_SUCCESS 0ul
unsigned long MAPISendMailW(HWND owner, const MapiMailW *mail);
