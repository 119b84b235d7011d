#pragma once

#include <QIcon>
#include <QString>

// The host's drawing helpers: its built-in file-type icons.
class KDrawHelper
{
public:
    // The host's own icon for a suffix; this host has none, so the icon is empty.
    static QIcon loadFileIconBySuffix(const QString &suffix, bool hover, bool highDpi);
    // The generic icons "msi" (installers) and "other"; empty for any other type name.
    static QIcon loadFileIconByType(const QString &type, bool hover, bool highDpi);
};
