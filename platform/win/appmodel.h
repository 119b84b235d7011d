#pragma once

#include "win/wintypes.h"

#include <QString>

#include <cstdint>

#define ERROR_INSUFFICIENT_BUFFER 122L
#define APPMODEL_ERROR_NO_PACKAGE 15700L

// The package family name of this process: ERROR_INSUFFICIENT_BUFFER with the needed length
// (terminating zero included) when the buffer is too small, APPMODEL_ERROR_NO_PACKAGE when the
// process is not packaged.
long GetCurrentPackageFamilyName(uint32_t *packageFamilyNameLength, WCHAR *packageFamilyName);

namespace win {

using GetCurrentPackageFamilyNameFunction = long (*)(uint32_t *, WCHAR *);

// The export as a by-name look-up in kernel32 finds it: present only when the host home marks
// this process as packaged (file "package.ini", key "package/familyName" not empty).
GetCurrentPackageFamilyNameFunction findGetCurrentPackageFamilyName();

// The file that marks this process as packaged.
QString packageInfoFile();

} // namespace win
