#pragma once

#include <QIcon>
#include <QString>

// The icon of a file's type: the host's icon file for the suffix, else its built-in icon, else
// its generic installer or document icon.
QIcon iconForFile(const QString &path);
