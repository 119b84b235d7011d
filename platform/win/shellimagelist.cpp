/*
 * Stands in for the shell's image list with two indexes whose pictures come from the current Qt
 * style.
 */
#include "win/shellimagelist.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

namespace win {

int shellImageIndexByAttributes(const QString &path)
{
    return path.isEmpty() ? -1 : 0;
}

int shellImageIndexByItem(const QString &path)
{
    // QFileInfo follows symbolic links, so a link to a folder gives 1 and a dangling link gives
    // -1.
    const QFileInfo item(path);
    if (path.isEmpty() || !item.exists())
        return -1;
    return item.isDir() ? 1 : 0;
}

QPixmap shellExtraLargeImage(int index)
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application || index < 0 || index > 1)
        return QPixmap();
    const QStyle::StandardPixmap kind = index == 1 ? QStyle::SP_DirIcon : QStyle::SP_FileIcon;
    return QApplication::style()->standardIcon(kind).pixmap(48, 48);
}

} // namespace win
