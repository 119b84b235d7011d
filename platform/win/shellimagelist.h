#pragma once

#include <QPixmap>
#include <QString>

namespace win {

// The shell's system image list: an index per path and the extra-large (48 x 48) image of an
// index. Only two entries exist here: 0 a file, 1 a folder.

// By the path's name alone, so the file need not exist; -1 when the shell cannot tell.
int shellImageIndexByAttributes(const QString &path);
// By the item the path names; -1 when there is no such item.
int shellImageIndexByItem(const QString &path);
// A null pixmap for an index outside the list or without a widget application.
QPixmap shellExtraLargeImage(int index);

} // namespace win
