#include "zeqlite/kdrawhelper.h"

#include <QApplication>
#include <QStyle>

QIcon KDrawHelper::loadFileIconBySuffix(const QString &suffix, bool hover, bool highDpi)
{
    Q_UNUSED(suffix)
    Q_UNUSED(hover)
    Q_UNUSED(highDpi)
    return QIcon();
}

QIcon KDrawHelper::loadFileIconByType(const QString &type, bool hover, bool highDpi)
{
    Q_UNUSED(hover)
    Q_UNUSED(highDpi)
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QIcon();
    if (type == QLatin1String("msi"))
        return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    if (type == QLatin1String("other"))
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return QIcon();
}
