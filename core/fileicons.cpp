/*
 * Chooses an icon from the suffix in a path, without opening the file the path names. The sources
 * are tried in a fixed order, and the first usable answer ends the search.
 */
#include "core/fileicons.h"

#include "core/kfiletypeiconengine.h"
#include "zeqlite/kdrawhelper.h"
#include "zeqlite/kfileiconprovider.h"

#include <QCoreApplication>
#include <QFileInfo>

QIcon iconForFile(const QString &path)
{
    QString suffix = QFileInfo(path).suffix();
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);

    KFileIconProvider *provider = KFileIconProvider::applicationProvider();
    if (QCoreApplication::instance() && provider) {
        const QString iconFile = provider->iconFilePath(suffix);
        // The QIcon takes ownership of the engine, which puts off reading iconFile until it is
        // needed.
        if (!iconFile.isEmpty())
            return QIcon(new KFileTypeIconEngine(iconFile));
    }

    const QIcon builtIn = KDrawHelper::loadFileIconBySuffix(suffix, false, true);
    if (!builtIn.isNull())
        return builtIn;
    if (QStringLiteral("exe|apk|dmg").contains(suffix))
        return KDrawHelper::loadFileIconByType(QStringLiteral("msi"), false, true);
    return KDrawHelper::loadFileIconByType(QStringLiteral("other"), false, true);
}
