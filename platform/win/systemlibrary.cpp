/*
 * Lists library folders by processor type and puts Windows-style names over the dynamic linker's
 * dlopen and dlsym.
 */
#include "win/systemlibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace win {

QStringList systemLibraryDirectories()
{
    QStringList folders;
#if defined(__x86_64__)
    folders << QStringLiteral("/usr/lib/x86_64-linux-gnu")
            << QStringLiteral("/lib/x86_64-linux-gnu");
#elif defined(__aarch64__)
    folders << QStringLiteral("/usr/lib/aarch64-linux-gnu")
            << QStringLiteral("/lib/aarch64-linux-gnu");
#endif
    folders << QStringLiteral("/usr/lib") << QStringLiteral("/lib");
    return folders;
}

HMODULE loadLibraryFromPath(const QString &absolutePath)
{
    // dlopen would look up a bare name along its own search path, so such a name must be refused
    // before the call.
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath))
        return nullptr;
    if (!QFileInfo(absolutePath).isFile())
        return nullptr;
    // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call.
    return dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
}

void *getProcAddress(HMODULE module, const char *name)
{
    if (!module || !name)
        return nullptr;
    return dlsym(module, name);
}

} // namespace win
