#include "win/modulehandle.h"

#include <QFile>
#include <QString>

#include <dlfcn.h>

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName || !*moduleName)
        return nullptr;
    const QByteArray name = QFile::encodeName(QString::fromUtf16(moduleName));
    void *module = dlopen(name.constData(), RTLD_LAZY | RTLD_NOLOAD);
    // The look-up counted a reference that the loader's owner never gives back.
    if (module)
        dlclose(module);
    return module;
}
