/*
 * Tries a bare library name in one system folder after another, keeps the first module that loads
 * and then looks up the wanted function in it.
 */
#include "core/systemlibrary.h"

#include "win/systemlibrary.h"

#include <QDir>
#include <QString>

SystemLibraryHandle loadSystemLibrary(const char *libraryFileName, const char *functionName)
{
    SystemLibraryHandle handle;
    // A null name becomes an empty text and is turned away below.
    const QString name = QString::fromLocal8Bit(libraryFileName ? libraryFileName : "");
    // A name that carries a folder would leave the system folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        return handle;
    for (const QString &folder : win::systemLibraryDirectories()) {
        // A relative folder would depend on the current directory.
        if (!QDir::isAbsolutePath(folder))
            continue;
        handle.module = win::loadLibraryFromPath(QDir(folder).filePath(name));
        if (handle.module)
            break;
    }
    // Without a function name the module alone is answered.
    if (handle.module && functionName)
        handle.function = win::getProcAddress(handle.module, functionName);
    return handle;
}
